// The service catalogue and its categories.
#include "support.hpp"

#include <vector>

namespace corvello::testing {
namespace {

// Exercises the service and category commands as a signed-in manager and compares their answers
// with the rows underneath. `service` and `category` create records through the commands and hand
// back ids, which the tests feed into updates, deletes and filters; `names` and `category_names`
// keep the order of the answer, so comparing them checks sorting too. Deleting clears `is_active`
// and leaves the row, which is why several tests look past the lists and query the tables
// directly. Row counts are absolute, so each test needs an empty catalogue at its start.
class ServicesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("manager");
    }
    // Answers -1 when the command returns something other than an integer, so a broken create
    // shows up as an id matching no row instead of a thrown conversion.
    std::int64_t service(const Json& data) {
        Json id = ok("services_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : -1;
    }
    std::int64_t category(const Json& data) {
        Json id = ok("service_categories_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : -1;
    }
    // Keeps the order in which the command lists the services; callers compare whole vectors, so a
    // wrong sort order fails as well as a wrong selection.
    std::vector<std::string> names(const Json& args) {
        std::vector<std::string> out;
        for (const auto& s : ok("services_get_all", args)) out.push_back(s["name"]);
        return out;
    }
    std::vector<std::string> category_names() {
        std::vector<std::string> out;
        for (const auto& c : ok("service_categories_get_all")) out.push_back(c["name"]);
        return out;
    }
    // Counts deleted rows too, since deletion keeps them. The name is pasted into the SQL, so it
    // has to be a literal from the test.
    std::int64_t count(const std::string& table) {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM " + table).value_or(-1);
    }
    // A missing row reads as -1 and therefore as false, so a false result alone does not tell a
    // deleted category from one that does not exist.
    bool category_active(std::int64_t id) {
        return db::query_value<std::int64_t>(conn(), "SELECT is_active FROM service_categories WHERE id = ?1", id)
                   .value_or(-1) == 1;
    }
};

TEST_F(ServicesTest, NameOnlyStoresDefaultsAndListsEmptyTexts) {
    auto id = service({{"name", "Deep cleaning"}});
    auto st = conn().prepare(
        "SELECT rate, unit, gst_rate, status, category_id IS NULL, sac_code IS NULL, description IS NULL, is_active "
        "FROM services WHERE id = ?1");
    st.bind(1, id);
    // Asserted, not expected, because the column reads below need a current row.
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get<double>(0), 0.0);
    EXPECT_EQ(st.get<std::string>(1), "fixed");
    EXPECT_EQ(st.get<double>(2), 18.0);
    EXPECT_EQ(st.get<std::string>(3), "active");
    // This and the next two are IS NULL tests, so 1 means the column was left NULL. The same three
    // fields come back from the list as 0 or an empty text.
    EXPECT_EQ(st.get<std::int64_t>(4), 1);
    EXPECT_EQ(st.get<std::int64_t>(5), 1);
    EXPECT_EQ(st.get<std::int64_t>(6), 1);
    EXPECT_EQ(st.get<std::int64_t>(7), 1);

    // Looks at the raw reply, because key order and the spelling 18.0 are part of what is checked
    // and 18 equals 18.0 once parsed.
    Reply r = call("services_get_all", Json{{"filters", nullptr}});
    ASSERT_TRUE(r.ok) << r.text;
    // Keys in declaration order, reals with a fractional part.
    EXPECT_EQ(r.text.find("{\"id\":"), 1u);
    const char* keys[] = {"id",     "name",   "category_id", "category_name", "sac_code",   "rate",      "unit",
                          "gst_rate", "status", "description", "is_active",   "created_at", "updated_at"};
    std::size_t last = 0;
    for (const char* key : keys) {
        // The opening quote and the colon are part of the search, so looking for `id` cannot stop
        // inside `category_id`.
        auto at = r.text.find(fmt::format("\"{}\":", key));
        ASSERT_NE(at, std::string::npos) << key;
        // Each key has to start no earlier than the one before it, which pins the order without
        // fixing the values between them.
        EXPECT_GE(at, last) << key;
        last = at;
    }
    EXPECT_NE(r.text.find("\"gst_rate\":18.0"), std::string::npos) << r.text;

    // From here the parsed form is used: NULL columns reach the client as 0 or an empty text, not
    // as null.
    Json s = Json::parse(r.text).at(0);
    EXPECT_EQ(s["category_id"], 0);
    EXPECT_EQ(s["category_name"], "");
    EXPECT_EQ(s["sac_code"], "");
    EXPECT_EQ(s["description"], "");
    EXPECT_EQ(s["is_active"], true);
}

TEST_F(ServicesTest, EmptyTextsAreStoredAsEmptyNotNull) {
    auto id = service({{"name", ""}, {"sac_code", ""}, {"description", ""}});
    // A text given as empty is stored as such; leaving the field out stores NULL. The list shows
    // both alike, so only the table can tell them apart.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT sac_code IS NULL FROM services WHERE id = ?1", id), 0);
    // An empty name is accepted as well; what an update or create insists on is that the key is
    // present.
    EXPECT_EQ(names({{"filters", nullptr}}), std::vector<std::string>{""});
}

TEST_F(ServicesTest, SearchCategoryAndStatusFilters) {
    auto repairs = category({{"name", "Repairs"}});
    // Holds no services, so filtering by it must give an empty list and not fall back to
    // everything.
    auto empty = category({{"name", "Unused"}});
    service({{"name", "ac gas refill"}, {"sac_code", "998714"}, {"category_id", repairs}});
    service({{"name", "Battery check"}, {"sac_code", "998729"}, {"status", "inactive"}});
    service({{"name", "Zebra wiring"}, {"category_id", repairs}, {"status", "discontinued"}});
    service({{"name", "AC installation"}, {"status", "discontinued"}});

    // Byte order puts capitals before small letters, so "ac gas refill" comes after "Zebra
    // wiring".
    const std::vector<std::string> all{"AC installation", "Battery check", "Zebra wiring", "ac gas refill"};
    struct Case {
        const char* label;
        Json args;
        std::vector<std::string> expected;
    };
    // Search text acts as a LIKE pattern over name and code, so % and _ are wildcards and letter
    // case is ignored, while status is compared exactly. In the combined case "a" also occurs in
    // "ac gas refill", which is in the same category but not discontinued, leaving "Zebra wiring".
    // An array fills the filters by position: search, category, status.
    const std::vector<Case> cases{
        {"no filters key", Json::object(), all},
        {"filters null", {{"filters", nullptr}}, all},
        {"empty object", {{"filters", Json::object()}}, all},
        {"empty search", {{"filters", {{"search", ""}}}}, all},
        {"percent sign", {{"filters", {{"search", "%"}}}}, all},
        {"underscore matches any non-empty name", {{"filters", {{"search", "_"}}}}, all},
        {"name, any case", {{"filters", {{"search", "AC "}}}}, {"AC installation", "ac gas refill"}},
        {"inside the name", {{"filters", {{"search", "WIRING"}}}}, {"Zebra wiring"}},
        {"sac code", {{"filters", {{"search", "9987"}}}}, {"Battery check", "ac gas refill"}},
        {"no match", {{"filters", {{"search", "plumbing"}}}}, {}},
        {"category 0 is every category", {{"filters", {{"category_id", 0}}}}, all},
        {"one category", {{"filters", {{"category_id", repairs}}}}, {"Zebra wiring", "ac gas refill"}},
        {"category without services", {{"filters", {{"category_id", empty}}}}, {}},
        {"status", {{"filters", {{"status", "discontinued"}}}}, {"AC installation", "Zebra wiring"}},
        {"status is matched exactly", {{"filters", {{"status", "Discontinued"}}}}, {}},
        {"empty status", {{"filters", {{"status", ""}}}}, all},
        {"filters combine",
         {{"filters", {{"search", "a"}, {"category_id", repairs}, {"status", "discontinued"}}}},
         {"Zebra wiring"}},
        {"filters as an array", {{"filters", Json::array({"bat", nullptr, nullptr})}}, {"Battery check"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.args), c.expected) << c.label;
}

TEST_F(ServicesTest, DeletedServicesHideButTheirCategoryNameStays) {
    auto cat = category({{"name", "Seasonal"}});
    // Stays active to the end, so the list still has an entry in which the category's name can be
    // checked.
    auto kept = service({{"name", "Kept"}, {"category_id", cat}});
    auto gone = service({{"name", "Gone"}, {"category_id", cat}});
    ok("services_delete", {{"id", gone}});
    // Deleting twice, or deleting an id that does not exist, is a success with a null answer;
    // callers get no hint that nothing changed.
    EXPECT_TRUE(ok("services_delete", {{"id", gone}}).is_null()) << "a second delete still succeeds";
    EXPECT_TRUE(ok("services_delete", {{"id", 9999}}).is_null());
    EXPECT_EQ(names({{"filters", nullptr}}), std::vector<std::string>{"Kept"});

    // The row stays, deleted.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT is_active FROM services WHERE id = ?1", gone), 0);

    // A category deleted under a service (its count once failed, or the
    // service was moved there later) still names the service's category.
    conn().execute("UPDATE service_categories SET is_active = 0 WHERE id = ?1", cat);
    // The category was switched off with plain SQL because its delete command refuses while "Kept"
    // uses it. The name must still be found, so the lookup cannot be limited to active categories.
    Json list = ok("services_get_all", {{"filters", nullptr}});
    // Asserted so that the element access below is not reached with an empty list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], kept);
    EXPECT_EQ(list[0]["category_name"], "Seasonal");
}

TEST_F(ServicesTest, WritesRefusedByTheTableStoreNothing) {
    // The target for the update half of each case; it must come through all of them unchanged.
    auto id = service({{"name", "Hourly"}, {"unit", "hour"}});
    struct Case {
        const char* label;
        Json data;
        const char* fragment;
    };
    // Status values are case-sensitive in the table's constraint, so "Active" is refused although
    // "active" is the default.
    const std::vector<Case> cases{
        {"unit", {{"name", "Weekly"}, {"unit", "week"}}, "CHECK constraint failed"},
        {"status", {{"name", "Odd"}, {"status", "Active"}}, "CHECK constraint failed"},
        {"category", {{"name", "Orphan"}, {"category_id", 4242}}, "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(err("services_create", {{"data", c.data}}).find(c.fragment), std::string::npos) << c.label;
        // The same payload is tried as an update, since both commands must pass the constraint
        // error on to the caller.
        EXPECT_NE(err("services_update", {{"id", id}, {"data", c.data}}).find(c.fragment), std::string::npos)
            << c.label;
    }
    EXPECT_EQ(count("services"), 1);
    EXPECT_EQ(names({{"filters", nullptr}}), std::vector<std::string>{"Hourly"});

    // Wrong JSON types are rejected before anything runs.
    EXPECT_NE(err("services_create", {{"data", {{"name", "Text rate"}, {"rate", "100"}}}}).find("invalid type"),
              std::string::npos);
    // A fractional id is refused, not cut down to 1.
    EXPECT_FALSE(call("services_create", Json{{"data", {{"name", "Frac"}, {"category_id", 1.5}}}}).ok);
    // An update is not a partial patch: it needs a name even if just the rate is meant to change.
    EXPECT_FALSE(call("services_update", Json{{"id", id}, {"data", {{"rate", 5}}}}).ok) << "name is required";
    EXPECT_EQ(count("services"), 1);
    // The row count alone would miss an update that went through, so the stored name is checked as
    // well.
    EXPECT_EQ(db::query_value<std::string>(conn(), "SELECT name FROM services WHERE id = ?1", id), "Hourly");
}

TEST_F(ServicesTest, UpdateOverwritesEveryFieldWithTheCreateDefaults) {
    auto cat = category({{"name", "Repairs"}});
    // Every field is given a value other than its default, so a field the update fails to reset
    // stands out.
    auto id = service({{"name", "Visit"},
                       {"category_id", cat},
                       {"sac_code", "9987"},
                       {"rate", 450.5},
                       {"unit", "hour"},
                       {"gst_rate", 12},
                       {"status", "inactive"},
                       {"description", "On site"}});
    // Moved far back because the test may finish within one second, where a fresh timestamp could
    // equal the old one.
    conn().execute("UPDATE services SET updated_at = '2000-01-01 00:00:00' WHERE id = ?1", id);

    // is_active travels from the form and has no effect.
    ok("services_update", {{"id", id}, {"data", {{"name", "Visit (new)"}, {"is_active", false}}}});
    Json s = ok("services_get_all", {{"filters", nullptr}}).at(0);
    EXPECT_EQ(s["name"], "Visit (new)");
    // From here on, the values are the create defaults: hour went back to fixed, 450.5 to 0 and
    // the 12 percent rate to 18. A form that leaves out a field therefore erases it.
    EXPECT_EQ(s["unit"], "fixed");
    EXPECT_EQ(s["rate"], 0.0);
    EXPECT_EQ(s["gst_rate"], 18.0);
    EXPECT_EQ(s["status"], "active");
    EXPECT_EQ(s["category_id"], 0);
    EXPECT_EQ(s["sac_code"], "");
    EXPECT_EQ(s["description"], "");
    // The update sent false for this flag; deleting is left to the delete command.
    EXPECT_EQ(s["is_active"], true);
    EXPECT_NE(s["updated_at"], "2000-01-01 00:00:00");

    // An unknown id succeeds with null and must not insert a row.
    EXPECT_TRUE(ok("services_update", {{"id", 9999}, {"data", {{"name", "Nobody"}}}}).is_null());
    EXPECT_EQ(count("services"), 1);
}

TEST_F(ServicesTest, CategoriesListBySortOrderThenNameInByteOrder) {
    category({{"name", "Zeta"}, {"sort_order", 1}});
    category({{"name", "alpha"}, {"sort_order", 1}});
    // Given no sort order, it takes 0 and so comes ahead of the categories with 1, whatever their
    // names.
    auto beta = category({{"name", "Beta"}});
    category({{"name", "Beta"}, {"description", "a second of the same name"}});
    auto gone = category({{"name", "Gone"}});
    ok("service_categories_delete", {{"id", gone}});
    // Both "Beta" entries appear because names need not be unique. Within sort order 1, "Zeta"
    // precedes "alpha" since capitals have lower byte values.
    EXPECT_EQ(category_names(), (std::vector<std::string>{"Beta", "Beta", "Zeta", "alpha"}));

    // The unknown argument is ignored. Of the two equal "Beta" entries, the one created first is
    // expected at the top.
    Json first = ok("service_categories_get_all", {{"unexpected", 1}}).at(0);
    EXPECT_EQ(first["id"], beta);
    EXPECT_EQ(first["description"], "");
    EXPECT_EQ(first["color"], "");
    EXPECT_EQ(first["sort_order"], 0);
    EXPECT_EQ(first["is_active"], true);

    // An update overwrites what it is not given; a missing id is no failure.
    ok("service_categories_update",
       {{"id", beta}, {"data", {{"name", "Beta"}, {"description", "d"}, {"color", "#2E7D32"}, {"sort_order", 5}}}});
    // Sends just the name after the fuller update, so color, description and sort order must fall
    // back to NULL, NULL and 0.
    ok("service_categories_update", {{"id", beta}, {"data", {{"name", "Beta 2"}}}});
    // The three conditions are joined in SQL, so a single 1 means that all of them hold.
    EXPECT_EQ(db::query_value<std::int64_t>(
                  conn(), "SELECT color IS NULL AND description IS NULL AND sort_order = 0 FROM service_categories "
                          "WHERE id = ?1",
                  beta),
              1);
    EXPECT_TRUE(ok("service_categories_update", {{"id", 9999}, {"data", {{"name", "x"}}}}).is_null());
    // A sort order with a fraction is refused instead of rounded.
    EXPECT_FALSE(call("service_categories_create", Json{{"data", {{"sort_order", 2.7}, {"name", "n"}}}}).ok);
}

TEST_F(ServicesTest, CategoryInUseIsRefusedUntilItsServicesAreDeleted) {
    auto cat = category({{"name", "Repairs"}});
    auto a = service({{"name", "A"}, {"category_id", cat}});
    // Discontinued but not deleted: it still counts as using the category, so the first refusal
    // says 2.
    auto b = service({{"name", "B"}, {"category_id", cat}, {"status", "discontinued"}});

    EXPECT_EQ(err("service_categories_delete", {{"id", cat}}),
              "This category is used by 2 service(s). Move or remove them first.");
    // The refusal must come before the category is touched.
    EXPECT_TRUE(category_active(cat));

    ok("services_delete", {{"id", a}});
    // A deleted service drops out of the count although its row still carries the category id.
    EXPECT_EQ(err("service_categories_delete", {{"id", cat}}),
              "This category is used by 1 service(s). Move or remove them first.");
    ok("services_delete", {{"id", b}});
    EXPECT_TRUE(ok("service_categories_delete", {{"id", cat}}).is_null());
    // The category's row survives too, merely switched off, so the services pointing at it keep a
    // valid reference.
    EXPECT_FALSE(category_active(cat));
    EXPECT_EQ(category_names(), std::vector<std::string>{});
    // The deleted services still point at it.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM services WHERE category_id = ?1", cat), 2);
    EXPECT_TRUE(ok("service_categories_delete", {{"id", 9999}}).is_null());
}

TEST_F(ServicesTest, CategoryIsKeptWhenItsServicesCannotBeCounted) {
    auto cat = category({{"name", "Repairs"}});
    // Gives the category a real user, so a delete that took a failed count for zero would wrongly
    // go through.
    service({{"name", "A"}, {"category_id", cat}});
    // The count's table is gone: the engine cannot say whether it is in use.
    conn().exec("PRAGMA foreign_keys=OFF; ALTER TABLE services RENAME TO services_moved;");

    // The engine's own error reaches the caller, and the delete stops there instead of treating
    // the category as unused.
    EXPECT_NE(err("service_categories_delete", {{"id", cat}}).find("no such table: services"), std::string::npos);
    EXPECT_TRUE(category_active(cat));
    // The list commands never fail; they answer empty.
    EXPECT_EQ(ok("services_get_all", {{"filters", nullptr}}), Json::array());
}

TEST_F(ServicesTest, OnlyManagersReachTheCatalogue) {
    // Replaces the manager session opened by the fixture.
    sign_in_as("cashier");
    EXPECT_EQ(err("services_get_all", {{"filters", nullptr}}), "Not allowed");
    EXPECT_EQ(err("service_categories_create", {{"data", {{"name", "x"}}}}), "Not allowed");
    // Without a session the answer differs from that for a wrong role, so clients can tell the two
    // apart.
    sign_out();
    EXPECT_EQ(err("services_create", {{"data", {{"name", "x"}}}}), "Not signed in");
    // Read straight from the database, which needs no session, to show that the refused creates
    // wrote nothing.
    EXPECT_EQ(count("services"), 0);
    EXPECT_EQ(count("service_categories"), 0);
    // Admins pass the same check as managers, so the rule covers more than the one role.
    sign_in_as("admin");
    service({{"name", "By admin"}});
    EXPECT_EQ(count("services"), 1);
}

}  // namespace
}  // namespace corvello::testing
