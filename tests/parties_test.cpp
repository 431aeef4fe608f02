/*
 * Runs the party, customer and supplier commands against a test database and compares their
 * replies with the stored rows. The tests send commands by name through ok, err and call, and use
 * direct SQL where a reply would hide a difference, such as null against empty text. The
 * resolution tests instead call the two resolve functions on the connection and repeat each
 * scenario for the customers and suppliers tables. Many checks use absolute row counts, so they
 * depend on a test starting with those tables empty.
 */
#include "support.hpp"

#include "commands/parties.hpp"

#include <algorithm>

namespace corvello::testing {
namespace {

using commands::resolve_party_customer;
using commands::resolve_party_supplier;

// Party's keys in declaration order.
const char* const kPartyKeys[] = {
    "id",         "name",           "mobile",          "email",           "gstin",       "pan",
    "type",       "billing_address", "shipping_address", "state_code",    "opening_balance", "total_purchases",
    "total_sales", "notes",          "created_at",      "updated_at",
};

// Base for the whole suite: the resolution tests derive from it, and the customer and supplier
// tests use it under another name.
class PartiesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("admin");
    }
    // Gives -1 when the reply is not an integer, so a wrong reply shows up in the checks that
    // follow instead of as a JSON conversion error.
    std::int64_t add(const Json& data) {
        Json id = ok("parties_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : -1;
    }
    // Keeps the order of the reply, so comparing the result checks the sorting as well as the
    // filter.
    std::vector<std::string> names(const Json& args = Json::object()) {
        std::vector<std::string> out;
        for (const auto& p : ok("parties_get_all", args)) out.push_back(p["name"]);
        return out;
    }
    // A table name cannot be a bound parameter, hence the joined text. The -1 keeps a query
    // without a value apart from an empty table.
    std::int64_t count(const std::string& table) {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM " + table).value_or(-1);
    }
};

TEST_F(PartiesTest, NameOnlyReadsBackWithDefaultsAndEmptyTexts) {
    auto id = add({{"name", "Walk-in"}});
    Json p = ok("parties_get_by_id", {{"id", id}});
    ASSERT_TRUE(p.is_object());

    // Both lists are sorted, so this finds missing and extra keys but says nothing about their
    // order.
    std::vector<std::string> keys;
    for (auto it = p.begin(); it != p.end(); ++it) keys.push_back(it.key());
    std::vector<std::string> expected(std::begin(kPartyKeys), std::end(kPartyKeys));
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);

    // Only the name was sent, so these are the defaults for everything else.
    EXPECT_EQ(p["type"], "customer");
    EXPECT_EQ(p["opening_balance"], 0.0);
    EXPECT_EQ(p["total_sales"], 0.0);
    EXPECT_EQ(p["total_purchases"], 0.0);
    for (const char* key :
         {"mobile", "email", "gstin", "pan", "billing_address", "shipping_address", "state_code", "notes"})
        EXPECT_EQ(p[key], "") << key;
    // 19 characters is the length of a time such as 2026-03-01 20:00:00: 10 for the date, 1 blank,
    // 8 for the clock.
    EXPECT_EQ(p["created_at"].get<std::string>().size(), 19u);

    // Stored as null, not as empty text: the back end keeps what it is sent.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT mobile IS NULL FROM parties WHERE id = ?1", id), 1);
}

TEST_F(PartiesTest, ResultKeysComeInDeclarationOrder) {
    auto id = add({{"name", "Order"}});
    // The raw reply text is needed here, because a parsed JSON object need not keep the order in
    // which the keys were written.
    Reply r = call("parties_get_by_id", Json{{"id", id}});
    ASSERT_TRUE(r.ok);
    // Holds the last position plus one, so 0 can mean that nothing was found yet. In
    // {"id":1,"name": the first key is at 1 and sets last to 2; the next is at 8, and 9 is greater
    // than 2.
    std::size_t last = 0;
    for (const char* key : kPartyKeys) {
        // The quotes and the colon make this match a whole key rather than a part of another key
        // or a plain value.
        auto at = r.text.find(fmt::format("\"{}\":", key));
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at + 1, last) << key;
        last = at + 1;
    }
}

TEST_F(PartiesTest, FullRecordRoundTripsAsSent) {
    // The values are chosen to reveal any tidying: blanks around the name, lower-case gstin and
    // pan, a line break and a negative balance must all survive. The undeclared key must be
    // ignored, not refused.
    Json data{{"name", " Ravi Traders "},
              {"mobile", "9876543210"},
              {"email", ""},
              {"gstin", "29abcde1234f1z5"},
              {"pan", "abcde1234f"},
              {"type", "vendor"},
              {"billing_address", "1 MG Road\nBengaluru"},
              {"shipping_address", "Dock 4"},
              {"state_code", "29"},
              {"opening_balance", -250},
              {"notes", "pays late"},
              {"undeclared", true}};
    Json p = ok("parties_get_by_id", {{"id", add(data)}});
    for (const char* key : {"name", "mobile", "email", "gstin", "pan", "type", "billing_address", "shipping_address",
                            "state_code", "notes"})
        EXPECT_EQ(p[key], data[key]) << key;
    // Checked apart from the texts because the balance is sent as an integer and is read as a
    // floating-point number.
    EXPECT_EQ(p["opening_balance"], -250.0);
    // An empty text that was sent is stored as empty, while a field left out is stored as null.
    // Replies show both as empty text, so only SQL can tell them apart.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT email IS NULL FROM parties"), 0);
}

TEST_F(PartiesTest, TypeFilterAlwaysAddsBoth) {
    add({{"name", "Cust"}, {"type", "customer"}});
    add({{"name", "Vend"}, {"type", "vendor"}});
    add({{"name", "Both"}, {"type", "both"}});

    // party_type is Json so that a case can send null. Null and empty text both mean no filter; a
    // word that is no party type is not an error and leaves just the parties of type both.
    struct Case {
        Json party_type;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, {"Both", "Cust", "Vend"}},
        {"", {"Both", "Cust", "Vend"}},
        {"customer", {"Both", "Cust"}},
        {"vendor", {"Both", "Vend"}},
        {"both", {"Both"}},
        {"supplier", {"Both"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names({{"partyType", c.party_type}}), c.expected) << c.party_type;
    // Leaving the key out works like sending null.
    EXPECT_EQ(names(), (std::vector<std::string>{"Both", "Cust", "Vend"}));
}

TEST_F(PartiesTest, SearchMatchesNameMobileOrGstinAndOrdersByBytes) {
    add({{"name", "alpha"}});
    add({{"name", "Zeta"}});
    add({{"name", "Abbott"}});
    add({{"name", "Mobile match"}, {"mobile", "98ab76"}});
    add({{"name", "Gstin match"}, {"gstin", "22AB"}});
    // This party has the searched letters only in email and pan, which the search must not look
    // at.
    add({{"name", "Email only"}, {"email", "ab@x.in"}, {"pan", "AB"}});

    // Byte order puts all capitals before small letters, so Zeta comes before alpha.
    EXPECT_EQ(names(),
              (std::vector<std::string>{"Abbott", "Email only", "Gstin match", "Mobile match", "Zeta", "alpha"}));
    EXPECT_EQ(names({{"search", "ab"}}), (std::vector<std::string>{"Abbott", "Gstin match", "Mobile match"}));
    // Both conditions must hold. All six parties have the default type customer, so the vendor
    // filter leaves none.
    EXPECT_EQ(names({{"search", "ab"}, {"partyType", "vendor"}}), std::vector<std::string>{});
    // The underscore acts as the LIKE wildcard for any one character: no party contains one, yet
    // all six match.
    EXPECT_EQ(names({{"search", "_"}}).size(), 6u);
    EXPECT_EQ(names({{"search", "nobody"}}), std::vector<std::string>{});
}

TEST_F(PartiesTest, UpdateOverwritesEveryFieldAndDefaultsTheType) {
    auto id = add({{"name", "Supplier Co"}, {"type", "vendor"}, {"mobile", "999"}, {"opening_balance", 50.5}});
    // An update replaces the whole record. A caller that wants to change one field must send the
    // others too, or they fall back to their defaults, as the vendor here becomes a customer.
    EXPECT_EQ(ok("parties_update", {{"id", id}, {"data", {{"name", "Supplier Co"}}}}), Json());
    Json p = ok("parties_get_by_id", {{"id", id}});
    EXPECT_EQ(p["type"], "customer");
    EXPECT_EQ(p["mobile"], "");
    EXPECT_EQ(p["opening_balance"], 0.0);
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT mobile IS NULL FROM parties WHERE id = ?1", id), 1);

    // Unknown ids change nothing and are no failure.
    EXPECT_EQ(ok("parties_update", {{"id", 4242}, {"data", {{"name", "Ghost"}}}}), Json());
    EXPECT_EQ(ok("parties_delete", {{"id", 4242}}), Json());
    // The update of an unknown id did not insert a row, and the delete did not touch the existing
    // one.
    EXPECT_EQ(count("parties"), 1);
}

TEST_F(PartiesTest, DeletedPartyLeavesListsButIsStillFoundById) {
    auto gone = add({{"name", "Gone"}, {"mobile", "123"}});
    add({{"name", "Kept"}});
    EXPECT_EQ(ok("parties_delete", {{"id", gone}}), Json());
    // Deleting hides the party from the list but keeps its row, so records that hold its id can
    // still show its details.
    EXPECT_EQ(names(), std::vector<std::string>{"Kept"});
    Json p = ok("parties_get_by_id", {{"id", gone}});
    EXPECT_EQ(p["name"], "Gone");
    EXPECT_EQ(p["mobile"], "123");
    // Deleting a second time succeeds without any effect.
    EXPECT_EQ(ok("parties_delete", {{"id", gone}}), Json());

    // A deleted party may still be changed; it stays deleted.
    EXPECT_EQ(ok("parties_update", {{"id", gone}, {"data", {{"name", "Renamed"}}}}), Json());
    EXPECT_EQ(ok("parties_get_by_id", {{"id", gone}})["name"], "Renamed");
    EXPECT_EQ(names(), std::vector<std::string>{"Kept"});
    // An id that never existed gives null, which sets it apart from a deleted party.
    EXPECT_EQ(ok("parties_get_by_id", {{"id", 777}}), Json());
}

TEST_F(PartiesTest, BadInputIsRefusedAndStoresNothing) {
    // rfind with position 0 tests only the start of the message, so the text that follows the
    // constraint name may vary. This refusal comes from the database, the exact messages below
    // from reading the arguments.
    EXPECT_EQ(
        err("parties_create", {{"data", {{"name", "X"}, {"type", "supplier"}}}}).rfind("CHECK constraint failed", 0),
        0u);
    // An empty type is not treated as a missing one: the default customer is not filled in, and
    // the create fails.
    EXPECT_FALSE(err("parties_create", {{"data", {{"name", "X"}, {"type", ""}}}}).empty());
    EXPECT_EQ(err("parties_create", {{"data", {{"mobile", "1"}}}}),
              "invalid args `data` for command `parties_create`: missing field `name`");
    // A number inside quotes is not converted.
    EXPECT_EQ(err("parties_create", {{"data", {{"name", "X"}, {"opening_balance", "12"}}}}),
              "invalid args `data` for command `parties_create`: invalid type: string \"12\", expected f64");
    // The data is valid here, so the missing id is what gets reported, with its own wording.
    EXPECT_EQ(err("parties_update", {{"data", {{"name", "X"}}}}),
              "invalid args `id` for command `parties_update`: command parties_update missing required key id");
    EXPECT_EQ(count("parties"), 0);

    auto id = add({{"name", "Vendor"}, {"type", "vendor"}});
    EXPECT_FALSE(err("parties_update", {{"id", id}, {"data", {{"name", "Vendor"}, {"type", "bogus"}}}}).empty());
    // The refused update left the earlier type in place.
    EXPECT_EQ(ok("parties_get_by_id", {{"id", id}})["type"], "vendor");
}

// Names are not unique, so only the id identifies a party. This matters for the resolve functions,
// which match older rows by name.
TEST_F(PartiesTest, SharedNamesAreAllowed) {
    auto a = add({{"name", "Twin"}});
    auto b = add({{"name", "Twin"}});
    EXPECT_NE(a, b);
    EXPECT_EQ(names(), (std::vector<std::string>{"Twin", "Twin"}));
}

// --- resolution to the older customer and supplier rows -------------------

struct LegacyKind {
    // Also used inside the names of test parties, which keeps the two rounds of a test apart.
    const char* table;
    // Takes an optional party id and gives the id of the matching older row, or nothing when there
    // is no such party.
    std::optional<std::int64_t> (*resolve)(db::Connection&, std::optional<std::int64_t>);
};

// Both rounds of a test run in the same database, customers first, so whatever the first round
// leaves behind is still there in the second.
const LegacyKind kKinds[] = {
    {"customers", resolve_party_customer},
    {"suppliers", resolve_party_supplier},
};

// The nullable columns are optional so that a test can tell null from empty text.
struct LegacyRow {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> address;
    std::optional<std::string> state_code;
};
// The SELECT in row() names the same columns in the same order; a new field has to be added in
// both places.
FIELDS(LegacyRow, id, name, phone, email, gstin, address, state_code)

class ResolutionTest : public PartiesTest {
protected:
    // Inserts directly, without the commands. Without a phone argument the column holds empty
    // text, not null.
    std::int64_t legacy(const LegacyKind& k, const std::string& name, const std::string& phone = "") {
        conn().execute(std::string("INSERT INTO ") + k.table + " (name, phone) VALUES (?1, ?2)", name, phone);
        return conn().last_insert_rowid();
    }
    std::optional<LegacyRow> row(const LegacyKind& k, std::int64_t id) {
        return db::query_one<LegacyRow>(
            conn(),
            std::string("SELECT id, name, phone, email, gstin, address, state_code FROM ") + k.table + " WHERE id = ?1",
            id);
    }
};

TEST_F(ResolutionTest, FindsOrMakesTheRowByExactName) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.table);
        // Fresh names per kind so that the two tables do not see each other's parties.
        const std::string t = k.table;
        // The mobile differs from the 000 of the older row made below, so an overwrite of that row
        // would be noticed.
        auto acme = add({{"name", "Acme " + t}, {"mobile", "111"}, {"gstin", "29AAAAA0000A1Z5"}});
        auto fresh = add({{"name", "Fresh " + t},
                          {"mobile", "98450"},
                          {"email", ""},
                          {"gstin", "27BBBBB1111B1Z1"},
                          {"billing_address", "2 Hill St\nPune"},
                          {"state_code", "27"}});
        auto shouty = add({{"name", "Shouty " + t}});
        auto gone = add({{"name", "Gone " + t}});
        ok("parties_delete", {{"id", gone}});

        auto existing = legacy(k, "Acme " + t, "000");
        // Three near misses for the party Shouty: other case, a blank after and a blank before.
        // None may be taken for it.
        legacy(k, "SHOUTY " + t);
        legacy(k, "Shouty " + t + " ");
        legacy(k, " Shouty " + t);

        struct Case {
            const char* what;
            std::optional<std::int64_t> party;
            enum { None, Existing, Created } expect;
        } cases[] = {
            {"no party", std::nullopt, Case::None},
            {"unknown party", 999999, Case::None},
            {"existing row by exact name", acme, Case::Existing},
            {"new row from the party", fresh, Case::Created},
            {"case and blanks do not match", shouty, Case::Created},
            {"deleted party", gone, Case::Created},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Counted anew for each case because earlier cases add rows: the table starts with 4,
            // stays there for the first three cases and then grows to 5, 6 and 7.
            const auto before = count(t);
            auto got = k.resolve(conn(), c.party);
            switch (c.expect) {
                case Case::None:
                    EXPECT_FALSE(got.has_value());
                    EXPECT_EQ(count(t), before);
                    break;
                case Case::Existing:
                    // The row is found by its name alone; the differing mobile and gstin of the
                    // party do not matter.
                    EXPECT_EQ(got, existing);
                    EXPECT_EQ(count(t), before);
                    EXPECT_EQ(row(k, existing)->phone, "000");  // reused unchanged
                    break;
                case Case::Created: {
                    ASSERT_TRUE(got.has_value());
                    EXPECT_EQ(count(t), before + 1);
                    // This works for the deleted party too, since a lookup by id still finds it.
                    Json p = ok("parties_get_by_id", {{"id", *c.party}});
                    auto r = row(k, *got);
                    ASSERT_TRUE(r.has_value());
                    EXPECT_EQ(r->name, p["name"]);
                    // The state code is not carried over, even for the party that has 27.
                    EXPECT_EQ(r->state_code, std::nullopt);
                    // The same party again takes the same row.
                    EXPECT_EQ(k.resolve(conn(), c.party), got);
                    EXPECT_EQ(count(t), before + 1);
                    break;
                }
            }
        }

        // Details are copied as stored: null stays null, empty stays empty.
        auto made = row(k, *k.resolve(conn(), fresh));
        ASSERT_TRUE(made.has_value());
        // The party's mobile becomes the phone, and its billing address becomes the address.
        EXPECT_EQ(made->phone, "98450");
        EXPECT_EQ(made->email, "");
        EXPECT_EQ(made->gstin, "27BBBBB1111B1Z1");
        EXPECT_EQ(made->address, "2 Hill St\nPune");
        EXPECT_EQ(made->state_code, std::nullopt);
        auto bare = row(k, *k.resolve(conn(), shouty));
        // The reply for this party would show empty text here, so the null proves that the copy is
        // made from the stored values.
        EXPECT_EQ(bare->phone, std::nullopt);
        EXPECT_EQ(bare->email, std::nullopt);
    }
}

TEST_F(ResolutionTest, RenamedPartyGetsANewRowAndSharedNamesShareOne) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.table);
        const std::string t = k.table;
        auto a = add({{"name", "Old " + t}});
        // The twin has another mobile, which shows that parties with one name share a row whatever
        // their other details are.
        auto twin = add({{"name", "Old " + t}, {"mobile", "other"}});
        auto first = k.resolve(conn(), a);
        EXPECT_EQ(k.resolve(conn(), twin), first);

        ok("parties_update", {{"id", a}, {"data", {{"name", "New " + t}}}});
        // The link is the current name, not a stored id. After the rename nothing matches, so a
        // second row is made and the first keeps the old name.
        auto second = k.resolve(conn(), a);
        ASSERT_TRUE(second.has_value());
        EXPECT_NE(second, first);
        EXPECT_EQ(row(k, *first)->name, "Old " + t);
        EXPECT_EQ(row(k, *second)->name, "New " + t);
    }
}

TEST_F(ResolutionTest, RunsInsideTheCallersTransaction) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.table);
        const std::string t = k.table;
        auto party = add({{"name", "Rolled " + t}});
        {
            // The transaction belongs to the caller. Resolving must not commit by itself, or the
            // new row would survive the end of this block.
            db::Transaction tx(conn());
            ASSERT_TRUE(k.resolve(conn(), party).has_value());
            // Inside the transaction the new row is already visible on the same connection.
            EXPECT_EQ(count(t), 1);
            // The caller fails later and never commits.
        }
        EXPECT_EQ(count(t), 0);
        conn().execute("DELETE FROM parties");
    }
}

TEST_F(ResolutionTest, FailingInsertFailsAndRollsBackTheCaller) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.table);
        const std::string t = k.table;
        // The trigger makes every insert into this table fail, which stands in for a storage
        // error. Its name and table are joined into the text because they cannot be bound.
        conn().exec(("CREATE TRIGGER refuse_" + t + " BEFORE INSERT ON " + t +
                     " BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
                        .c_str());
        auto party = add({{"name", "Refused " + t}});
        std::string message;
        {
            db::Transaction tx(conn());
            // A write by the caller before the failure; it must vanish together with the failed
            // insert.
            conn().execute("INSERT INTO settings (key, value) VALUES ('caller_wrote', ?1)", t);
            try {
                // When this throws, the commit is skipped and the block ends with the transaction
                // still open, which rolls it back. Were the error swallowed, the commit would keep
                // the caller's setting and the message would stay empty.
                k.resolve(conn(), party);
                tx.commit();
            } catch (const db::DbError& e) {
                message = e.what();
            }
        }
        // The database's own message reaches the caller unchanged.
        EXPECT_EQ(message, "disk says no");
        EXPECT_EQ(count(t), 0);
        EXPECT_EQ(db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = 'caller_wrote'"),
                  std::nullopt);
        conn().exec(("DROP TRIGGER refuse_" + t).c_str());
    }
}

// --- the older customer list ----------------------------------------------

using CustomersTest = PartiesTest;

TEST_F(CustomersTest, ListSearchUpdateAndDelete) {
    // The three customers hold the letters abc in different fields: name, gstin and email.
    auto a = ok("customers_create", {{"data", {{"name", "abc stores"}, {"phone", "98100"}, {"gstin", "X"}}}});
    ok("customers_create", {{"data", {{"name", "Beta"}, {"gstin", "29ABC"}}}});
    ok("customers_create", {{"data", {{"name", "Gamma"}, {"email", "abc@x.in"}}}});

    auto list_names = [&](const Json& args) {
        std::vector<std::string> out;
        for (const auto& c : ok("customers_get_all", args)) out.push_back(c["name"]);
        return out;
    };
    EXPECT_EQ(list_names(Json::object()), (std::vector<std::string>{"Beta", "Gamma", "abc stores"}));
    EXPECT_EQ(list_names({{"search", ""}}), (std::vector<std::string>{"Beta", "Gamma", "abc stores"}));
    // The search ignores case and looks at name and gstin, but not at email, so Gamma is left out.
    EXPECT_EQ(list_names({{"search", "ABC"}}), (std::vector<std::string>{"Beta", "abc stores"}));
    EXPECT_EQ(list_names({{"search", "981"}}), std::vector<std::string>{"abc stores"});

    Json first = ok("customers_get_all", {{"search", "98100"}})[0];
    // Unlike parties, this list returns a missing text as null.
    EXPECT_EQ(first["email"], nullptr);
    EXPECT_EQ(first["total_purchases"], 0.0);
    EXPECT_FALSE(first.contains("updated_at"));

    // Set by SQL so that the later check can show that an update, which clears phone and gstin,
    // leaves this total alone.
    conn().execute("UPDATE customers SET total_purchases = 350.5 WHERE id = ?1", a.get<std::int64_t>());
    EXPECT_EQ(ok("customers_update", {{"id", a}, {"data", {{"name", "ABC Stores"}}}}), Json());
    Json updated = ok("customers_get_all", {{"search", "stores"}})[0];
    EXPECT_EQ(updated["name"], "ABC Stores");
    EXPECT_EQ(updated["phone"], nullptr);
    EXPECT_EQ(updated["gstin"], nullptr);
    EXPECT_EQ(updated["total_purchases"], 350.5);
    EXPECT_EQ(ok("customers_update", {{"id", 999}, {"data", {{"name", "Ghost"}}}}), Json());

    // A customer a held bill refers to stays; one without documents goes.
    conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('u', 'h', 'U', 'cashier')");
    conn().execute("INSERT INTO held_bills (label, user_id, customer_id, items_json) VALUES ('b', 1, ?1, '[]')",
                   a.get<std::int64_t>());
    // The delete removes the row for real, so the foreign key of the held bill can stop it: 3
    // customers remain now, and 2 once the bill is gone.
    EXPECT_EQ(err("customers_delete", {{"id", a}}), "FOREIGN KEY constraint failed");
    EXPECT_EQ(count("customers"), 3);
    conn().execute("DELETE FROM held_bills");
    EXPECT_EQ(ok("customers_delete", {{"id", a}}), Json());
    EXPECT_EQ(ok("customers_delete", {{"id", a}}), Json());
    EXPECT_EQ(count("customers"), 2);
}

// --- the older supplier list ----------------------------------------------

using SuppliersTest = PartiesTest;

TEST_F(SuppliersTest, ListCreateAndUpdate) {
    auto alpha = ok("suppliers_create", {{"data", {{"name", "alpha"}, {"phone", "1"}, {"address", "Yard"}}}});
    ok("suppliers_create", {{"data", {{"name", "Zeta"}}}});
    ok("suppliers_create", {{"data", {{"name", "Zeta"}}}});
    auto hidden = ok("suppliers_create", {{"data", {{"name", "Hidden"}}}});
    // Switched off by SQL to show that the list leaves inactive suppliers out: four are created,
    // three are listed.
    conn().execute("UPDATE suppliers SET is_active = 0 WHERE id = ?1", hidden.get<std::int64_t>());

    Json list = ok("suppliers_get_all");
    ASSERT_EQ(list.size(), 3u);
    // Two suppliers may share a name, and in byte order both come before alpha.
    EXPECT_EQ(list[0]["name"], "Zeta");
    EXPECT_EQ(list[1]["name"], "Zeta");
    EXPECT_EQ(list[2]["name"], "alpha");
    EXPECT_EQ(list[0]["phone"], nullptr);
    EXPECT_EQ(list[0]["gstin"], nullptr);
    EXPECT_EQ(list[0]["is_active"], true);

    EXPECT_EQ(ok("suppliers_update", {{"id", alpha}, {"data", {{"name", "alpha"}, {"email", ""}}}}), Json());
    // Index 2 is still alpha, because the update kept its name and so its place. Phone and address
    // were not sent and become null, while the empty email stays empty.
    Json a = ok("suppliers_get_all")[2];
    EXPECT_EQ(a["phone"], nullptr);
    EXPECT_EQ(a["address"], nullptr);
    EXPECT_EQ(a["email"], "");
    EXPECT_EQ(ok("suppliers_update", {{"id", 999}, {"data", {{"name", "Ghost"}}}}), Json());
    // The hidden supplier is still stored, and the update of an unknown id added no row.
    EXPECT_EQ(count("suppliers"), 4);
    EXPECT_EQ(err("suppliers_create", {{"data", {{"phone", "1"}}}}),
              "invalid args `data` for command `suppliers_create`: missing field `name`");
}

}  // namespace
}  // namespace corvello::testing
