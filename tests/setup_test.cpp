/*
 * Runs the first-start wizard's commands against a database and checks replies together with the
 * rows left behind. Provisioning stores the business details and, if asked, an administrator; once
 * an active administrator exists, callers must be signed in and the account step is refused.
 * Sample data is guarded by a flag and by a check for existing products or sales. Refused calls
 * are compared with the state before them, because each command has to apply completely or not at
 * all.
 */
#include "commands/passwords.hpp"
#include "support.hpp"

namespace corvello::testing {
namespace {

class SetupTest : public DbTest {
protected:
    // The result is dereferenced unchecked, so the query has to return a row. COUNT(*) does so
    // even for an empty table.
    std::int64_t count(const char* sql) { return *db::query_value<std::int64_t>(conn(), sql); }
    // The key must already have a row, since the optional is dereferenced unchecked. Use it for
    // seeded keys or for keys the test has written.
    std::string setting(const char* key) {
        return *db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = ?1", key);
    }
    // Gives each user as an array, read by position: 0 id, 1 username, 2 full name, 3 role, 4
    // active flag, 5 password hash. The fixed order by id makes two snapshots comparable with ==,
    // and having the hash in them means that a changed password shows up as a difference too.
    Json users() {
        Json rows = Json::array();
        auto st = conn().prepare("SELECT id, username, full_name, role, is_active, password_hash FROM users ORDER BY id");
        while (st.step())
            rows.push_back({st.get<std::int64_t>(0), st.get<std::string>(1), st.get<std::string>(2),
                            st.get<std::string>(3), st.get<std::int64_t>(4), st.get<std::string>(5)});
        return rows;
    }
    // A wrong password is not a command error: the call succeeds and carries success = false. That
    // is why ok() can be used for both outcomes.
    bool signs_in(const std::string& username, const std::string& password) {
        return ok("auth_login", {{"username", username}, {"password", password}})["success"].get<bool>();
    }
};

const Json kAdmin = {{"username", "owner"}, {"full_name", "Shop Owner"}, {"password", "s3cret-pw"}};

TEST_F(SetupTest, HasUsersCountsOnlyActiveAccounts) {
    EXPECT_EQ(ok("setup_has_users"), false);
    // An inactive account is in the table but must not count, otherwise a system nobody can sign
    // in to would look as if it were set up.
    conn().execute("INSERT INTO users (username, password_hash, full_name, role, is_active) VALUES ('x', 'h', 'X', 'cashier', 0)");
    EXPECT_EQ(ok("setup_has_users"), false);
    // is_active is left out, so the column default makes this account active. A cashier is enough
    // here; the command does not ask for an administrator.
    conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('y', 'h', 'Y', 'cashier')");
    EXPECT_EQ(ok("setup_has_users"), true);
}

TEST_F(SetupTest, ProvisionWritesTheBusinessAndTheAdministrator) {
    // Stores an e-mail first, so that the empty value found later must have been written by the
    // provisioning call, which is given none.
    ok("settings_set", {{"key", "business_email"}, {"value", "old@example.com"}});
    // The name is wrapped in a no-break space, plain spaces and a tab, so trimming has to know
    // more than ASCII blanks. The phone number has blanks as well, but only the name is trimmed.
    Json business = {{"business_name", "\u00a0 Sharma Stores \t"},
                     {"business_phone", " 98765 "},
                     {"business_address", "12 MG Road"},
                     {"business_gstin", "27PQRSX5678K1Z4"},
                     {"business_state_code", "27"},
                     {"business_mode", "retail_amc"},
                     {"ignored_key", "x"}};
    EXPECT_EQ(ok("setup_provision", {{"business", business}, {"admin", kAdmin}}), Json());

    EXPECT_EQ(setting("business_name"), "Sharma Stores");
    EXPECT_EQ(setting("business_phone"), " 98765 ") << "stored unchanged";
    EXPECT_EQ(setting("business_address"), "12 MG Road");
    EXPECT_EQ(setting("business_email"), "") << "an absent e-mail overwrites the stored one";
    EXPECT_EQ(setting("business_gstin"), "27PQRSX5678K1Z4");
    EXPECT_EQ(setting("business_state_code"), "27");
    EXPECT_EQ(setting("business_mode"), "retail_amc");
    // gst_enabled is not among the arguments. It is derived from the GSTIN, which is not blank
    // here.
    EXPECT_EQ(setting("gst_enabled"), "true");

    Json u = users();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0][1], "owner");
    EXPECT_EQ(u[0][2], "Shop Owner");
    EXPECT_EQ(u[0][3], "admin");
    EXPECT_EQ(u[0][4], 1);
    // The first seven characters of a bcrypt hash name the variant and the cost, here 2b and 10.
    // The check fails if the password is stored as plain text or the cost is changed.
    EXPECT_EQ(u[0][5].get<std::string>().substr(0, 7), "$2b$10$");
    EXPECT_TRUE(signs_in("owner", "s3cret-pw"));
    EXPECT_EQ(ok("setup_has_users"), true);
}

// Each case starts from a database holding one inactive cashier "kiran" and
// the business settings of an earlier call.
std::string repeat(const std::string& text, int times) {
    // Works on whole strings, not single chars, so a character of several bytes can be repeated:
    // 64 times one of three bytes gives 192 bytes.
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST_F(SetupTest, ProvisionCases) {
    // One provisioning call and its outcome. With an error set, the last two fields are not looked
    // at. On success, only the settings listed are compared, so an empty map checks none, and a
    // null account means that the user rows must be exactly as before.
    struct Case {
        const char* what;
        Json business;
        Json admin;  // null: no account
        std::string error;                       // empty: succeeds
        std::map<std::string, std::string> settings;  // expected on success
        Json account;  // [username, full_name] expected for the admin on success
    };
    // Lengths are counted in characters, not bytes. The name of 64 three-byte characters passes
    // with 192 bytes, and its outer spaces do not count because trimming comes first; 65 ASCII
    // letters are refused. Seven accented letters are refused as a password although they take 14
    // bytes, more than the minimum of 8.
    const std::vector<Case> cases = {
        {"blank business name", {{"business_name", " \u3000 "}}, kAdmin, "Business name is required", {}, nullptr},
        {"blank sign-in name", {{"business_name", "B"}},
         {{"username", " \n "}, {"full_name", "F"}, {"password", "long enough"}}, "A sign-in name is required", {},
         nullptr},
        {"a sign-in name of 65 characters", {{"business_name", "B"}},
         {{"username", std::string(65, 'n')}, {"full_name", "F"}, {"password", "long enough"}},
         "Username must be at most 64 characters", {}, nullptr},
        {"64 characters of three bytes each, between spaces that are trimmed", {{"business_name", "B"}},
         {{"username", " " + repeat("न", 64) + " "}, {"full_name", "F"}, {"password", "long enough"}}, "", {},
         Json::array({repeat("न", 64), "F"})},
        {"seven characters", {{"business_name", "B"}},
         {{"username", "u"}, {"full_name", "F"}, {"password", "1234567"}}, "Password must be at least 8 characters",
         {}, nullptr},
        {"seven characters of fourteen bytes", {{"business_name", "B"}},
         {{"username", "u"}, {"full_name", "F"}, {"password", "ééééééé"}}, "Password must be at least 8 characters",
         {}, nullptr},
        {"eight characters outside ASCII", {{"business_name", "B"}},
         {{"username", "u"}, {"full_name", "F"}, {"password", "पासवर्ड१२"}}, "", {{"business_name", "B"}},
         Json::array({"u", "F"})},
        {"eight ASCII characters; trimmed name, blank full name", {{"business_name", "B"}},
         {{"username", "  maya  "}, {"full_name", "  "}, {"password", "12345678"}}, "", {},
         Json::array({"maya", "maya"})},
        {"GSTIN of spaces stays, GST off", {{"business_name", "B"}, {"business_gstin", "   "}}, nullptr, "",
         {{"business_gstin", "   "}, {"gst_enabled", "false"}, {"business_mode", "retail"}}, nullptr},
        {"any GSTIN text turns GST on; empty mode stays empty",
         {{"business_name", "B"}, {"business_gstin", "not-a-gstin"}, {"business_mode", ""}}, nullptr, "",
         {{"gst_enabled", "true"}, {"business_mode", ""}, {"business_state_code", ""}}, nullptr},
        {"null optional fields count as absent",
         {{"business_name", "B"}, {"business_gstin", nullptr}, {"business_mode", nullptr}}, nullptr, "",
         {{"business_gstin", ""}, {"gst_enabled", "false"}, {"business_mode", "retail"}}, nullptr},
        {"an inactive cashier of that name becomes the active admin", {{"business_name", "B"}},
         {{"username", "kiran"}, {"full_name", "Kiran R"}, {"password", "new password"}}, "", {},
         Json::array({"kiran", "Kiran R"})},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old state is dropped before its database file is removed, and SetUp is then run by
        // hand to build a new one. Without this, an administrator made by one case would close the
        // wizard for the cases after it.
        state.reset();
        std::filesystem::remove(dir.path() / "corvello.db");
        SetUp();
        // A real hash of another password, so the sign-in at the end of the "kiran" case succeeds
        // only if the stored hash was replaced.
        auto old_hash = commands::hash_password("old password");
        conn().execute("INSERT INTO users (username, password_hash, full_name, role, is_active) "
                       "VALUES ('kiran', ?1, 'Kiran', 'cashier', 0)",
                       *old_hash);
        // No admin is passed, so no account is made and the wizard stays open for the case itself.
        // The GSTIN turns gst_enabled to "true", which means that a case expecting "false" must
        // have written that value itself.
        ok("setup_provision", {{"business", {{"business_name", "Before"}, {"business_gstin", "07KTRWM3456Q1Z8"}}}});
        Json settings_before = ok("settings_get_all");
        Json users_before = users();

        // A null admin is passed on as an explicit null, whereas the call above leaves the key
        // out; both mean that no account is wanted.
        Json args = {{"business", c.business}, {"admin", c.admin}};
        if (!c.error.empty()) {
            EXPECT_EQ(err("setup_provision", args), c.error);
            // Compares every setting, not just the business name, so a command that wrote some
            // keys before finding the bad account would be caught.
            EXPECT_EQ(ok("settings_get_all"), settings_before) << "nothing of a refused call stays";
            EXPECT_EQ(users(), users_before);
            continue;
        }
        EXPECT_EQ(ok("setup_provision", args), Json());
        for (const auto& [key, value] : c.settings) EXPECT_EQ(setting(key.c_str()), value) << key;
        Json after = users();
        if (c.account.is_null()) {
            EXPECT_EQ(after, users_before) << "no account given, none touched";
            continue;
        }
        const std::string username = c.account[0];
        // Counts by name instead of checking the table size: "kiran" is always there, so a case
        // that adds "maya" ends with two rows, while one that reuses "kiran" ends with one.
        int rows_with_name = 0;
        for (const auto& row : after) {
            if (row[1] != username) continue;
            ++rows_with_name;
            EXPECT_EQ(row[2], c.account[1]);
            EXPECT_EQ(row[3], "admin");
            EXPECT_EQ(row[4], 1);
        }
        EXPECT_EQ(rows_with_name, 1);
        EXPECT_TRUE(signs_in(username, c.admin["password"]));
        // Rows come ordered by id and "kiran" was the only one before the call, so index 0 is that
        // account in both snapshots. An equal id rules out a delete followed by a new insert.
        if (username == "kiran") {
            EXPECT_EQ(after[0][0], users_before[0][0]) << "the same row, refreshed";
        }
    }
}

// An account of that name that is no active administrator (a cashier left
// from an earlier attempt, say) becomes the administrator: still one row.
TEST_F(SetupTest, ProvisioningOverAnExistingNameKeepsOneAccountWithAFreshHash) {
    conn().execute("INSERT INTO users (username, password_hash, full_name, role, is_active) "
                   "VALUES ('owner', 'old', 'Old', 'cashier', 0)");
    // user_id 1 is the account just inserted into the empty table. The session has a day left, so
    // when it is not found afterwards, expiry cannot be the reason.
    conn().execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (1, 'old-session', "
                   "datetime('now', '+1 day'))");
    ok("setup_provision", {{"business", {{"business_name", "B"}}}, {"admin", kAdmin}});
    Json u = users();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0][3], "admin");
    EXPECT_EQ(u[0][4], 1);
    EXPECT_NE(u[0][5], "old");
    // Its old session does not come back with the new password.
    EXPECT_EQ(ok("auth_get_session", {{"token", "old-session"}}), Json());
}

// Setting setup_completed back to "false" reopens nothing while an active
// administrator exists: signed out, no wizard command runs; signed in, the
// account step changes no account.
TEST_F(SetupTest, AnActiveAdministratorKeepsTheAccountStepClosed) {
    // Creating the administrator signs nobody in, which is why the calls that follow are refused
    // until a login has supplied a token.
    ok("setup_provision", {{"business", {{"business_name", "B"}}}, {"admin", kAdmin}});
    // The wizard goes on as the administrator it made.
    EXPECT_EQ(err("settings_set", {{"key", "setup_completed"}, {"value", "true"}}), "Not signed in");
    EXPECT_EQ(err("setup_load_sample_data"), "Not signed in");
    Json login = ok("auth_login", {{"username", "owner"}, {"password", "s3cret-pw"}});
    session_token = login["token"].get<std::string>();
    ok("settings_set", {{"key", "setup_completed"}, {"value", "true"}});
    // Puts the flag back to its open position. Whatever is refused from here on is refused because
    // of the active administrator, not because of the flag.
    ok("settings_set", {{"key", "setup_completed"}, {"value", "false"}});
    sign_out();

    // Names the existing owner and has a password long enough to be accepted, so no input check
    // can be what stops the call.
    Json reset = {{"username", "owner"}, {"full_name", "X"}, {"password", "taken over!"}};
    EXPECT_EQ(err("setup_provision", {{"business", {{"business_name", "Mine"}}}, {"admin", reset}}), "Not signed in");
    EXPECT_EQ(err("settings_set", {{"key", "setup_completed"}, {"value", "true"}}), "Not signed in");
    // The token from the login still works after sign_out. The same call now gets past the sign-in
    // check and is stopped by the account step, hence the different error.
    session_token = login["token"].get<std::string>();
    EXPECT_EQ(err("setup_provision", {{"business", {{"business_name", "Mine"}}}, {"admin", reset}}),
              "Setup is already complete. Accounts are managed on the Users page.");
    sign_out();
    // The business details sent with the refused account were valid, yet they are not stored
    // either: the call is refused as a whole.
    EXPECT_EQ(setting("business_name"), "B");
    EXPECT_TRUE(signs_in("owner", "s3cret-pw"));
    EXPECT_FALSE(signs_in("owner", "taken over!"));

    // With no active administrator left, the wizard is open again.
    conn().execute("UPDATE users SET is_active = 0");
    // Runs while signed out. Deactivating the last administrator lifts both the need to sign in
    // and the lock on the account step.
    EXPECT_EQ(ok("setup_provision", {{"business", {{"business_name", "Again"}}}, {"admin", nullptr}}), Json());
}

TEST_F(SetupTest, AfterSetupNoAccountCanBeCreatedOrChanged) {
    ok("setup_provision", {{"business", {{"business_name", "B"}}}, {"admin", kAdmin}});
    // Written straight to the table because settings_set would need a signed-in session by now:
    // the administrator already exists.
    conn().execute("UPDATE settings SET value = 'true' WHERE key = 'setup_completed'");
    // After setup only an administrator may call it at all.
    EXPECT_EQ(err("setup_provision", {{"business", {{"business_name", "Changed"}}}, {"admin", nullptr}}),
              "Not signed in");
    sign_in_as("admin");
    // Taken after signing in, so an account that the helper may add belongs to the baseline and is
    // not mistaken for a change.
    Json users_before = users();

    // One name exists and the other does not, so both ways in are covered: overwriting an account
    // and adding a new one.
    for (const auto& name : {"owner", "intruder"}) {
        Json hijack = {{"username", name}, {"full_name", "X"}, {"password", "taken over!"}};
        EXPECT_EQ(err("setup_provision", {{"business", {{"business_name", "Changed"}}}, {"admin", hijack}}),
                  "Setup is already complete. Accounts are managed on the Users page.");
    }
    EXPECT_EQ(users(), users_before);
    EXPECT_EQ(setting("business_name"), "B");
    EXPECT_FALSE(signs_in("owner", "taken over!"));

    // The business details alone still go through.
    EXPECT_EQ(ok("setup_provision", {{"business", {{"business_name", "Changed"}}}, {"admin", nullptr}}), Json());
    EXPECT_EQ(setting("business_name"), "Changed");
}

TEST_F(SetupTest, APoisonedLockRefusesSetup) {
    ok("setup_provision", {{"business", {{"business_name", "B"}}}, {"admin", kAdmin}});
    // Without a session the commands would answer "Not signed in", and the test would not reach
    // the lock.
    sign_in_user(1);  // the administrator it made goes on with setup
    state->poisoned = true;
    // The active administrator is still in the table. With the lock poisoned this command answers
    // false instead of an error, unlike the two below.
    EXPECT_EQ(ok("setup_has_users"), false);
    EXPECT_EQ(err("setup_provision", {{"business", {{"business_name", "C"}}}}), "Database is busy");
    EXPECT_EQ(err("setup_load_sample_data"), "Database is busy");
    // The helpers can still read while the flag is set, so they can show that neither refused
    // command wrote anything.
    EXPECT_EQ(setting("business_name"), "B");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(SetupTest, ProvisionRejectsAMissingBusinessName) {
    // Only the part naming the field is compared, which leaves the rest of the message free to
    // change. In the second call two fields are absent, so the check does not fix which one is
    // reported.
    EXPECT_NE(err("setup_provision", {{"business", {{"business_mode", "retail"}}}}).find("missing field `business_name`"),
              std::string::npos);
    EXPECT_NE(err("setup_provision", {{"business", {{"business_name", "B"}}}, {"admin", {{"username", "u"}}}})
                  .find("missing field"),
              std::string::npos);
}

// --- sample data

TEST_F(SetupTest, SampleDataFillsAnEmptySystem) {
    // Needs no sign-in, because there is no active administrator yet.
    EXPECT_EQ(ok("setup_load_sample_data"), Json());
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE is_active = 1 AND track_inventory = 1"), 24);
    // Each product starts strictly above its threshold, so the sample shop does not open with
    // low-stock products.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE stock_quantity <= low_stock_threshold"), 0);
    // SQLite types each value, not just the column, so a wrongly bound text or NULL could go
    // unnoticed in a plain row count. All 24 rows must pass every condition.
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE typeof(price) = 'real' AND typeof(stock_quantity) = 'real' "
                    "AND typeof(category_id) = 'integer' AND cess_rate = 0"),
              24);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 5);
    // Missing tax details have to be NULL, not empty strings; IS NULL would not count an empty
    // string.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE gstin IS NULL AND state_code IS NULL"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE email IS NULL OR email = ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tables_restaurant WHERE status = 'vacant' AND floor = 'Main'"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tables_restaurant WHERE status = 'vacant' AND floor = 'Outdoor'"), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_movements"), 0) << "opening stock writes no log";
    EXPECT_EQ(setting("sample_data_loaded"), "true");

    // Spot checks: leading zeros kept, each product under its own category.
    EXPECT_EQ(*db::query_value<std::string>(conn(), "SELECT hsn_code FROM products WHERE item_code = 'D001'"), "0401");
    EXPECT_EQ(*db::query_value<std::string>(
                  conn(), "SELECT c.name FROM products p JOIN categories c ON c.id = p.category_id WHERE p.sku = 'ELE003'"),
              "Electronics");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products p JOIN categories c ON c.id = p.category_id "
                    "WHERE c.name = 'Grocery'"),
              5);
    EXPECT_EQ(*db::query_value<std::string>(conn(), "SELECT gstin FROM customers WHERE name = 'Orbit Corp'"),
              "07KTRWM3456Q1Z8");
}

TEST_F(SetupTest, SampleDataLoadsOnlyOnce) {
    ok("setup_load_sample_data");
    EXPECT_EQ(err("setup_load_sample_data"), "Sample data has already been loaded on this computer.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 8);

    // Removing the products does not open the door again: the flag decides first,
    // and with the flag cleared the inactive rows still count.
    conn().exec("UPDATE products SET is_active = 0");
    // Only the exact text "true" counts as loaded. "TRUE" gets past the flag, so the answer comes
    // from the second check, the one for existing rows.
    ok("settings_set", {{"key", "sample_data_loaded"}, {"value", "TRUE"}});
    EXPECT_EQ(err("setup_load_sample_data"),
              "This computer already has products or sales. Sample data can only be loaded into an empty system.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 24);
}

TEST_F(SetupTest, SampleDataRefusesASystemInUse) {
    conn().exec("INSERT INTO products (name, price, is_active) VALUES ('Old stock', 5, 0)");
    EXPECT_EQ(err("setup_load_sample_data"),
              "This computer already has products or sales. Sample data can only be loaded into an empty system.");
    // Clears the first obstacle, so the second refusal can only come from the sale.
    conn().exec("DELETE FROM products");

    // Gives the sale a user to refer to. A cashier, even an active one, does not close the wizard,
    // so the command still runs signed out and gets as far as the sale.
    conn().exec("INSERT INTO users (username, password_hash, full_name, role) VALUES ('c', 'h', 'C', 'cashier')");
    conn().exec("INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method) "
                "VALUES ('INV-20240101-0001', 1, 10, 10, 'cash')");
    EXPECT_EQ(err("setup_load_sample_data"),
              "This computer already has products or sales. Sample data can only be loaded into an empty system.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 0);
    EXPECT_EQ(setting("sample_data_loaded"), "false");
}

TEST_F(SetupTest, SampleDataIsAllOrNothing) {
    // Customers and categories alone are no obstacle, but a clashing name is.
    conn().exec("INSERT INTO customers (name) VALUES ('Walk-in')");
    // Same name as one of the sample categories, so the load runs into the unique constraint. The
    // counts of 1 below are the test's own rows.
    conn().exec("INSERT INTO categories (name) VALUES ('Beverages')");
    EXPECT_EQ(err("setup_load_sample_data"), "UNIQUE constraint failed: categories.name");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 1);

    // The last table row fails: everything before it goes too.
    conn().exec("DELETE FROM categories");
    conn().exec("CREATE TRIGGER no_t12 BEFORE INSERT ON tables_restaurant WHEN NEW.name = 'T12' "
                "BEGIN SELECT RAISE(ABORT, 'floor plan is full'); END");
    EXPECT_EQ(err("setup_load_sample_data"), "floor plan is full");
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tables_restaurant"), 0);
    // The flag has to be rolled back with the rows. Had it stayed "true", the retry below would be
    // refused as already loaded.
    EXPECT_EQ(setting("sample_data_loaded"), "false");

    conn().exec("DROP TRIGGER no_t12");
    // The retry succeeds with the "Walk-in" customer still present, and the tables come to 12: 8
    // on the main floor and 4 outdoors.
    EXPECT_EQ(ok("setup_load_sample_data"), Json());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tables_restaurant"), 12);
}

}  // namespace
}  // namespace corvello::testing
