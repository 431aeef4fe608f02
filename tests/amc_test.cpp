// Maintenance contracts: the date-driven status, the expiring window, the
// filters and the writes.
#include "support.hpp"

#include <algorithm>
#include <vector>

namespace corvello::testing {
namespace {

// Fixture for contract tests, signed in as a manager because cashiers may not write contracts.
// Rows come in two ways: contract() goes through the command, which works out the status, while
// stale() inserts a row with a status its dates may contradict.
class AmcTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("manager");
    }
    // The local calendar date `offset` days from today, as the engine counts.
    std::string day(int offset) {
        // The + in the format forces a sign, giving SQLite modifiers such as "-1 days", "+0 days"
        // and "+30 days". The shift comes after 'localtime', so it counts from the local date.
        return *db::query_value<std::string>(conn(), "SELECT date('now', 'localtime', ?1)",
                                             fmt::format("{:+} days", offset));
    }
    // Fills in just the fields that are absent, so a test states what it is about; with the
    // default dates the contract is active. A reply that is not a whole number gives -1.
    std::int64_t contract(Json data) {
        if (!data.contains("product_service_name")) data["product_service_name"] = "AC service";
        if (!data.contains("start_date")) data["start_date"] = day(-100);
        if (!data.contains("end_date")) data["end_date"] = day(100);
        Json id = ok("amc_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : -1;
    }
    std::int64_t party(const std::string& name) {
        Json id = ok("parties_create", {{"data", {{"name", name}}}});
        return id.is_number_integer() ? id.get<std::int64_t>() : -1;
    }
    // Reads the column directly. A list command would refresh the statuses first and hide what was
    // really stored. A missing row gives "?".
    std::string stored_status(std::int64_t id) {
        return db::query_value<std::string>(conn(), "SELECT status FROM amc_contracts WHERE id = ?1", id).value_or("?");
    }
    // A row as an older day's command left it: status as given, no refresh.
    std::int64_t stale(const std::string& start, const std::string& end, const std::string& status) {
        // Goes in by SQL because amc_create would replace the status with the one the dates give.
        conn().execute(
            "INSERT INTO amc_contracts (product_service_name, start_date, end_date, status) VALUES ('Stale', ?1, ?2, ?3)",
            start, end, status);
        return conn().last_insert_rowid();
    }
    // Keeps the order of the reply, so comparing with a vector checks the sorting as well as the
    // selection.
    std::vector<std::int64_t> ids(std::string_view command, const Json& args) {
        std::vector<std::int64_t> out;
        for (const auto& c : ok(command, args)) out.push_back(c["id"]);
        return out;
    }
    std::int64_t count() {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM amc_contracts").value_or(-1);
    }
};

TEST_F(AmcTest, StatusFollowsTheLocalDatesAtTheDayBoundaries) {
    struct Case {
        const char* label;
        int start;
        int end;
        const char* status;
    };
    // Offsets in days from today. Both the start and the end day belong to the contract, so an end
    // of 0 is still active. In the last case both "upcoming" and "expired" could apply, and
    // expired wins.
    const Case cases[] = {
        {"ends today: still active", -10, 0, "active"},
        {"ended yesterday", -10, -1, "expired"},
        {"starts today", 0, 10, "active"},
        {"starts and ends today", 0, 0, "active"},
        {"starts tomorrow", 1, 10, "upcoming"},
        {"not started but already ended", 1, -1, "expired"},
    };
    std::vector<std::int64_t> made;
    for (const auto& c : cases) {
        // The status sent is replaced by the one the dates give.
        made.push_back(contract({{"start_date", day(c.start)}, {"end_date", day(c.end)}, {"status", "expired"}}));
        // Read before any list command has run, so the status was set by the create itself.
        EXPECT_EQ(stored_status(made.back()), c.status) << c.label;
    }
    Json list = ok("amc_get_all", {{"filters", nullptr}});
    ASSERT_EQ(list.size(), std::size(cases));
    for (const auto& row : list) {
        // The list is not in the order of creation, so the row's id is looked up: made[i] belongs
        // to cases[i].
        auto at = std::find(made.begin(), made.end(), row["id"].get<std::int64_t>()) - made.begin();
        EXPECT_EQ(row["status"], cases[at].status) << cases[at].label;
    }
}

// At any moment the local date of one of these two zones differs from the
// UTC date, so a status or window kept on the UTC calendar fails here.
TEST_F(AmcTest, TodayIsTheLocalDateAheadOfAndBehindUtc) {
    // The first zone is 14 hours ahead of UTC and has another date from 10:00 UTC on; the second
    // is 12 hours behind, despite the plus in its name, and has another date until 12:00 UTC.
    // Between them they cover the whole day.
    for (const char* name : {"Pacific/Kiritimati", "Etc/GMT+12"}) {
        SCOPED_TRACE(name);
        // Has to be in force before the first day() call, which asks for the local date.
        ScopedTz zone(name);
        // Rows of the previous zone were dated by another calendar and could turn up in this
        // zone's expiring list.
        conn().execute("DELETE FROM amc_contracts");
        auto ended = contract({{"start_date", day(-10)}, {"end_date", day(-1)}});
        auto ends_today = contract({{"start_date", day(-10)}, {"end_date", day(0)}});
        auto starts_today = contract({{"start_date", day(0)}, {"end_date", day(10)}});
        auto starts_tomorrow = contract({{"start_date", day(1)}, {"end_date", day(10)}});
        // Called for its refresh: it must leave the statuses given at creation as they are, so a
        // refresh by the UTC date would spoil one of them.
        ok("amc_get_all", Json::object());
        EXPECT_EQ(stored_status(ended), "expired");
        EXPECT_EQ(stored_status(ends_today), "active");
        EXPECT_EQ(stored_status(starts_today), "active");
        EXPECT_EQ(stored_status(starts_tomorrow), "upcoming");
        // Zero days leaves a window of today alone, so this fails if the window's edge is taken
        // from the UTC date.
        EXPECT_EQ(ids("amc_get_expiring", {{"days", 0}}), std::vector<std::int64_t>{ends_today});
    }
}

TEST_F(AmcTest, ListsBringStaleStatusesUpToDate) {
    // Yesterday's statuses: one that ended yesterday, one that started today.
    auto ended = stale(day(-30), day(-1), "active");
    auto started = stale(day(0), day(30), "upcoming");
    auto overdue = stale(day(2), day(-1), "upcoming");
    // The refresh comes before the filter: the row stored as "upcoming" is found as active, and
    // the one stored as "active" is not.
    EXPECT_EQ(ids("amc_get_all", {{"filters", {{"status", "active"}}}}), std::vector<std::int64_t>{started});
    EXPECT_EQ(stored_status(ended), "expired");
    EXPECT_EQ(stored_status(overdue), "expired");

    // The expiring list refreshes too.
    auto again = stale(day(-30), day(-2), "active");
    // No amc_get_all has run since this row was inserted, so only the expiring list can have
    // changed its status.
    ok("amc_get_expiring", Json::object());
    EXPECT_EQ(stored_status(again), "expired");

    // An expired contract whose end date is unreadable keeps what it has; one
    // that is not expired follows its start date.
    auto unreadable = stale(day(-5), "someday", "expired");
    auto unreadable_active = stale(day(5), "someday", "active");
    ok("amc_get_all", Json::object());
    EXPECT_EQ(stored_status(unreadable), "expired");
    // Its start is 5 days ahead, which is enough to turn "active" into "upcoming" without a usable
    // end date.
    EXPECT_EQ(stored_status(unreadable_active), "upcoming");

    // Moving an expired contract's end date forward revives it.
    ok("amc_update", {{"id", ended},
                      {"data", {{"product_service_name", "Renewed"}, {"start_date", day(-30)}, {"end_date", day(40)}}}});
    // No list has run since the update, so the update brought the status up to date itself.
    EXPECT_EQ(stored_status(ended), "active");
    ok("amc_update", {{"id", ended},
                      {"data", {{"product_service_name", "Renewed"}, {"start_date", day(3)}, {"end_date", day(40)}}}});
    EXPECT_EQ(stored_status(ended), "upcoming");
}

// Places contracts just inside and just outside each edge of the window, so a limit that is off by
// one day changes a list.
TEST_F(AmcTest, ExpiringWindowHoldsBothEnds) {
    auto yesterday = contract({{"end_date", day(-1)}});
    auto today = contract({{"end_date", day(0)}});
    auto in30 = contract({{"end_date", day(30)}});
    auto in31 = contract({{"end_date", day(31)}});
    // Ends on day 10 but starts on day 5: an upcoming contract counts as expiring if its end falls
    // in the window.
    auto not_started = contract({{"start_date", day(5)}, {"end_date", day(10)}});
    (void)yesterday;
    (void)in31;

    // Absent and null days both mean 30. Day 0 and day 30 are in, day -1 and day 31 are out, and
    // the order is by end date, 0, 10, 30, not by creation.
    const std::vector<std::int64_t> default_window{today, not_started, in30};
    EXPECT_EQ(ids("amc_get_expiring", Json::object()), default_window);
    EXPECT_EQ(ids("amc_get_expiring", {{"days", nullptr}}), default_window);
    EXPECT_EQ(ids("amc_get_expiring", {{"days", 30}}), default_window);
    EXPECT_EQ(ids("amc_get_expiring", {{"days", 0}}), std::vector<std::int64_t>{today});
    EXPECT_EQ(ids("amc_get_expiring", {{"days", 31}}), (std::vector<std::int64_t>{today, not_started, in30, in31}));
    // One day short of the contract that ends on day 10.
    EXPECT_EQ(ids("amc_get_expiring", {{"days", 9}}), std::vector<std::int64_t>{today});
    // A number sent as text is refused, not converted.
    EXPECT_FALSE(call("amc_get_expiring", Json{{"days", "30"}}).ok);
}

TEST_F(AmcTest, SearchStatusAndPartyFilters) {
    auto acme = party("Acme Traders");
    auto ravi = party("Ravi Stores");
    // The end dates, -3, 20, 50 and 400 days from today, differ from the order of creation, so the
    // expected lists below also prove the sorting.
    auto ac = contract({{"product_service_name", "Split AC 1.5 ton"}, {"end_date", day(50)}});
    auto fridge = contract({{"product_service_name", "Fridge"}, {"party_id", acme}, {"end_date", day(20)},
                            {"contact_number", "98450 12345"}});
    auto battery = contract({{"product_service_name", "Inverter battery"}, {"party_id", ravi},
                             {"end_date", day(-3)}, {"start_date", day(-400)}});
    auto later = contract({{"product_service_name", "UPS"}, {"party_id", ravi}, {"start_date", day(10)},
                           {"end_date", day(400)}});

    struct Case {
        const char* label;
        Json args;
        std::vector<std::int64_t> expected;
    };
    // "aC" finds the fridge through its party, Acme, and the AC through its product name; the
    // fridge ends sooner and comes first. "%" matches like a wildcard and gives the full list. "0
    // 123" has to match across the space in the contact number. The combined case is empty because
    // one of that party's contracts has expired and the other has not started. Empty texts and
    // party 0 do not filter.
    const std::vector<Case> cases{
        {"no filters, by end date", {{"filters", nullptr}}, {battery, fridge, ac, later}},
        {"empty object", {{"filters", Json::object()}}, {battery, fridge, ac, later}},
        {"percent sign", {{"filters", {{"search", "%"}}}}, {battery, fridge, ac, later}},
        {"product or party name, any case", {{"filters", {{"search", "aC"}}}}, {fridge, ac}},
        {"contact number", {{"filters", {{"search", "0 123"}}}}, {fridge}},
        {"party name", {{"filters", {{"search", "ravi"}}}}, {battery, later}},
        {"status", {{"filters", {{"status", "expired"}}}}, {battery}},
        {"status upcoming", {{"filters", {{"status", "upcoming"}}}}, {later}},
        {"party", {{"filters", {{"party_id", ravi}}}}, {battery, later}},
        {"party 0 is every party", {{"filters", {{"party_id", 0}}}}, {battery, fridge, ac, later}},
        {"combined", {{"filters", {{"party_id", ravi}, {"status", "active"}}}}, {}},
        {"empty status", {{"filters", {{"status", ""}, {"search", ""}}}}, {battery, fridge, ac, later}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids("amc_get_all", c.args), c.expected) << c.label;

    // A contract without a party; a deleted party's name still shows.
    ok("parties_delete", {{"id", acme}});
    for (const auto& row : ok("amc_get_all", {{"filters", nullptr}})) {
        // A contract that has no party is reported with 0 and an empty name, not with nulls.
        if (row["id"] == ac) {
            EXPECT_EQ(row["party_id"], 0);
            EXPECT_EQ(row["party_name"], "");
        }
        if (row["id"] == fridge) {
            EXPECT_EQ(row["party_name"], "Acme Traders");
        }
    }
}

TEST_F(AmcTest, CreateStoresDefaultsAndReadsBackEveryField) {
    // An empty product name is sent on purpose: it is stored as given, whereas leaving the field
    // out is an error. The optional fields are left to their defaults.
    auto id = contract({{"product_service_name", ""}, {"start_date", day(-1)}, {"end_date", day(1)}});
    // Takes the raw reply, because the checks on number format and key order below need its text.
    Reply r = call("amc_get_all", Json{{"filters", nullptr}});
    ASSERT_TRUE(r.ok) << r.text;
    Json c = Json::parse(r.text).at(0);
    EXPECT_EQ(c["id"], id);
    EXPECT_EQ(c["party_id"], 0);
    EXPECT_EQ(c["product_service_name"], "");
    EXPECT_TRUE(c["service_id"].is_null());
    EXPECT_EQ(c["contact_number"], "");
    EXPECT_TRUE(c["renewal_date"].is_null());
    EXPECT_EQ(c["amount"], 0.0);
    EXPECT_EQ(c["escalation_enabled"], false);
    EXPECT_EQ(c["escalation_rate"], 0.0);
    EXPECT_EQ(c["contract_years"], 1);
    EXPECT_EQ(c["notes"], "");
    // The parsed comparison above would also accept a plain 0, so the decimal form is checked in
    // the text.
    EXPECT_NE(r.text.find("\"amount\":0.0"), std::string::npos);
    const char* keys[] = {"id",           "party_id",    "party_name",         "product_service_name",
                          "service_id",   "contact_number", "start_date",      "end_date",
                          "renewal_date", "amount",      "escalation_enabled", "escalation_rate",
                          "contract_years", "status",    "notes",              "created_at",
                          "updated_at"};
    // Checks the order of the keys by their positions, each at or after the last. The search
    // includes both quotes and the colon, so "id" is not found inside "party_id". With one
    // contract in the reply, the first match is in the right row.
    std::size_t last = 0;
    for (const char* key : keys) {
        auto at = r.text.find(fmt::format("\"{}\":", key));
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GE(at, last) << key;
        last = at;
    }

    // The contract below refers to service 1, and the foreign key would refuse it if no such row
    // existed.
    ok("services_create", {{"data", {{"name", "AMC visit"}}}});
    auto full = contract({{"party_id", party("Acme")},
                          {"service_id", 1},
                          {"contact_number", "98450"},
                          {"renewal_date", day(99)},
                          {"amount", 12000},
                          {"escalation_enabled", true},
                          {"escalation_rate", 7.5},
                          {"contract_years", 3},
                          {"notes", "two visits a year"}});
    for (const auto& row : ok("amc_get_all", {{"filters", nullptr}})) {
        // The contract made first is still in the list.
        if (row["id"] != full) continue;
        EXPECT_EQ(row["party_name"], "Acme");
        EXPECT_EQ(row["service_id"], 1);
        EXPECT_EQ(row["renewal_date"], day(99));
        EXPECT_EQ(row["amount"], 12000.0);
        EXPECT_EQ(row["escalation_enabled"], true);
        EXPECT_EQ(row["escalation_rate"], 7.5);
        EXPECT_EQ(row["contract_years"], 3);
        EXPECT_EQ(row["notes"], "two visits a year");
    }
}

TEST_F(AmcTest, RefusedWritesStoreNothing) {
    // The one valid row: the refused updates aim at it, and the final count expects nothing beside
    // it.
    auto id = contract({{"product_service_name", "Original"}});
    struct Case {
        const char* label;
        Json data;
        const char* fragment;
    };
    const Json base{{"product_service_name", "x"}, {"start_date", day(0)}, {"end_date", day(9)}};
    // Copies the valid base and changes a single field, so a refusal can have just one cause.
    auto with = [&](const char* key, Json value) {
        Json d = base;
        d[key] = std::move(value);
        return d;
    };
    const std::vector<Case> cases{
        {"party", with("party_id", 777), "FOREIGN KEY constraint failed"},
        {"service", with("service_id", 777), "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        // Create and update must refuse the same data with the same text.
        EXPECT_EQ(err("amc_create", {{"data", c.data}}), c.fragment) << c.label;
        EXPECT_EQ(err("amc_update", {{"id", id}, {"data", c.data}}), c.fragment) << c.label;
    }
    // Creation replaces the status sent with the one from the dates, but the value reaches the
    // table first, so the CHECK constraint still refuses an unknown one.
    EXPECT_NE(err("amc_create", {{"data", with("status", "cancelled")}}).find("CHECK constraint failed"),
              std::string::npos);
    // The update never writes the status, so no status can refuse it.
    EXPECT_TRUE(ok("amc_update", {{"id", id}, {"data", with("status", "cancelled")}}).is_null());
    // The base dates run from today to day 9, which gives "active", whatever the update sent.
    EXPECT_EQ(stored_status(id), "active");

    for (const char* missing : {"product_service_name", "start_date", "end_date"}) {
        Json d = base;
        d.erase(missing);
        // The message has to name the field that is missing, not just report a failure.
        EXPECT_NE(err("amc_create", {{"data", d}}).find(missing), std::string::npos) << missing;
    }
    // Half a year is refused, not rounded.
    EXPECT_FALSE(call("amc_create", Json{{"data", with("contract_years", 2.5)}}).ok);
    EXPECT_EQ(count(), 1);
}

TEST_F(AmcTest, UpdateAndDeleteOfMissingRowsSucceed) {
    auto id = contract({{"amount", 500}, {"notes", "keep?"}});
    // Moves the time far back, since times are stored in whole seconds and a create and update
    // within the same second would look alike.
    conn().execute("UPDATE amc_contracts SET updated_at = '2000-01-01 00:00:00' WHERE id = ?1", id);
    // Leaves out amount and notes, which the contract has, to show that an update replaces the
    // whole row and does not merge.
    ok("amc_update", {{"id", id},
                      {"data", {{"product_service_name", "Changed"}, {"start_date", day(-1)}, {"end_date", day(5)}}}});
    Json c = ok("amc_get_all", {{"filters", nullptr}}).at(0);
    EXPECT_EQ(c["product_service_name"], "Changed");
    EXPECT_EQ(c["amount"], 0.0) << "absent fields take the defaults";
    EXPECT_EQ(c["notes"], "");
    EXPECT_NE(c["updated_at"], "2000-01-01 00:00:00");

    const Json data{{"product_service_name", "x"}, {"start_date", day(0)}, {"end_date", day(1)}};
    EXPECT_TRUE(ok("amc_update", {{"id", 9999}, {"data", data}}).is_null());
    EXPECT_TRUE(ok("amc_delete", {{"id", 9999}}).is_null());
    // Updating and deleting an unknown id changed nothing, and the update did not insert a row
    // either.
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(ok("amc_delete", {{"id", id}}).is_null());
    EXPECT_EQ(count(), 0);
}

TEST_F(AmcTest, EveryRoleCountsActiveContractsOnlyManagersChangeThem) {
    // Made while the manager from SetUp is still signed in; the cashier below could not create it.
    contract({});
    sign_in_as("cashier");
    EXPECT_EQ(ok("amc_get_all", {{"filters", {{"status", "active"}}}}).size(), 1u);
    // Although it is a read, the expiring list is closed to cashiers, unlike amc_get_all just
    // above.
    EXPECT_EQ(err("amc_get_expiring", Json::object()), "Not allowed");
    EXPECT_EQ(err("amc_delete", {{"id", 1}}), "Not allowed");
    EXPECT_EQ(err("amc_create", {{"data", {{"product_service_name", "x"}, {"start_date", day(0)},
                                           {"end_date", day(1)}}}}),
              "Not allowed");
    // The contract made at the start is still there and the refused create added none.
    EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace corvello::testing
