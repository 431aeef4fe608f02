// Who may call what: every registered command against four callers, and the
// per-call rules (acting users, own accounts, settings keys, sessions).
#include "commands/passwords.hpp"
#include "support.hpp"

namespace corvello {
// Lets a test fill a Registry of its own, apart from the one command_registry() returns.
void register_all_commands(Registry& r);
}

namespace corvello::testing {
namespace {

// Fixture with one account per role and setup marked complete. Each test starts with nobody signed
// in, but the sessions made in SetUp stay usable: some tests act through the admin's token while
// another user is the caller.
class AccessTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        cashier = sign_in_as("cashier");
        manager = sign_in_as("manager");
        admin = sign_in_as("admin");
        sign_out();
        // lets_through counts first_run commands as admin ones, which holds only once setup is
        // complete.
        conn().execute("UPDATE settings SET value = 'true' WHERE key = 'setup_completed'");
    }
    // Switches the caller for the calls that follow; id 0 stands for nobody.
    void as(std::int64_t id) {
        if (id) sign_in_user(id);
        else sign_out();
    }
    std::int64_t cashier = 0, manager = 0, admin = 0;
};

// Counts only the two access texts as a refusal. A call that fails for another reason, such as bad
// arguments, got past the access check and gives false here.
bool refused(const Reply& r) { return !r.ok && (r.text == kNotSignedIn || r.text == kNotAllowed); }

// The roles each level lets through, nobody (0) first.
bool lets_through(Access level, const std::string& role) {
    // The expected rule is written out here a second time, apart from the program's own check, so
    // that the two can be compared. An empty role means nobody is signed in.
    switch (level) {
        case Access::anyone: return true;
        case Access::first_run:  // setup is complete in these tests
        case Access::admin: return role == "admin";
        case Access::manager: return role == "admin" || role == "manager";
        case Access::signed_in: return !role.empty();
    }
    return false;
}

// Runs the full grid of registered commands and callers, so a newly registered command is covered
// without a change here. It takes the level from the registry itself and therefore cannot notice
// that a command was registered with the wrong one; the next test pins levels by name.
TEST_F(AccessTest, EveryCommandRefusesOrLetsThroughAsItsLevelSays) {
    const Registry& registry = command_registry();
    const std::pair<std::int64_t, std::string> callers[] = {{0, ""}, {cashier, "cashier"}, {manager, "manager"},
                                                            {admin, "admin"}};
    for (const auto& name : registry.names()) {
        const Access level = *registry.level(name);
        for (const auto& [id, role] : callers) {
            SCOPED_TRACE(fmt::format("{} ({}) called by {}", name, access_name(level), role.empty() ? "nobody" : role));
            // The caller is set again before each call, since a command that was let through,
            // auth_logout for one, may have ended the session.
            as(id);
            // Arguments that no command accepts: a call let through fails on
            // them (or runs a no-argument read) but is never refused.
            Reply r = call(name, Json{{"key", 1}, {"id", "x"}, {"data", 1}});
            if (lets_through(level, role)) {
                EXPECT_FALSE(refused(r)) << r.text;
            } else {
                EXPECT_TRUE(refused(r)) << r.text;
                // The text depends on the caller, not on the level: for a manager command nobody
                // gets kNotSignedIn, while a cashier gets kNotAllowed.
                EXPECT_EQ(r.text, role.empty() ? kNotSignedIn : kNotAllowed);
            }
        }
    }
}

// Holds the levels of chosen commands as literals, so lowering one where it is registered fails
// here even though the grid test above would follow the change.
TEST_F(AccessTest, LevelsOfTheAccountAndCatalogueCommands) {
    const std::pair<const char*, Access> expected[] = {
        {"auth_login", Access::anyone},        {"auth_get_session", Access::anyone},
        {"setup_has_users", Access::anyone},   {"settings_get_all", Access::anyone},
        {"setup_provision", Access::first_run}, {"setup_load_sample_data", Access::first_run},
        {"auth_logout", Access::signed_in},    {"users_update", Access::signed_in},
        {"products_get_all", Access::signed_in}, {"products_get_by_barcode", Access::signed_in},
        {"parties_create", Access::signed_in}, {"inventory_get_low_stock", Access::signed_in},
        {"products_create", Access::manager},  {"inventory_adjust", Access::manager},
        {"users_get_all", Access::manager},    {"users_create", Access::admin},
        {"users_delete", Access::admin},       {"apps_connect", Access::admin},
        {"counter_bill_get", Access::signed_in}, {"counter_bill_keep", Access::signed_in},
        {"held_bills_hold_counter", Access::signed_in}, {"held_bills_resume", Access::signed_in},
    };
    for (const auto& [name, level] : expected) EXPECT_EQ(command_registry().level(name), level) << name;
}

// Three sessions that must count as no session at all: one past its time, one whose user is
// inactive, and a token with no session behind it. Each gives kNotSignedIn, not kNotAllowed.
TEST_F(AccessTest, SessionsThatNoLongerCount) {
    as(cashier);
    // Shows that the session works first, so the refusal below can only come from the changed
    // expiry.
    EXPECT_FALSE(refused(call("products_get_all")));
    conn().execute("UPDATE sessions SET expires_at = datetime('now', '-1 second') WHERE user_id = ?1", cashier);
    EXPECT_EQ(call("products_get_all").text, kNotSignedIn);

    as(manager);
    // Just the user row changes; the session row stays active and unexpired, so the check has to
    // look at both.
    conn().execute("UPDATE users SET is_active = 0 WHERE id = ?1", manager);
    EXPECT_EQ(call("products_get_all").text, kNotSignedIn);

    session_token = "made-up";
    EXPECT_EQ(call("products_get_all").text, kNotSignedIn);
}

// A session is read once and kept while nothing is committed; any commit
// through the program drops what was kept, so the change decides the next call.
TEST_F(AccessTest, AKeptSessionGoesWhenTheDataMoves) {
    // The admin's session from SetUp. Passing its token explicitly lets the admin act while
    // session_token stays the caller's.
    const std::string admin_token = "session-" + std::to_string(admin);
    struct Case {
        const char* what;
        const char* command;  // the caller's call after the change
        Json change;          // users_update's arguments for the caller, by an admin
        const char* refusal;
    };
    // The demotion case calls users_get_all, a manager command, because a cashier may still read
    // products and would not be refused there. The other two changes end the session itself, so a
    // command open to any signed-in user shows them.
    const Case cases[] = {
        {"deactivation", "products_get_all", {{"isActive", false}}, kNotSignedIn},
        {"new password", "products_get_all", {{"password", "another secret"}}, kNotSignedIn},
        {"demotion", "users_get_all", {{"role", "cashier"}}, kNotAllowed},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new user for each case ("kept1", "kept2", "kept3"), as the change leaves the previous
        // one deactivated, signed out or demoted.
        const auto caller = sign_in_as("manager", fmt::format("kept{}", ++n));
        const std::string token = *session_token;
        // The first call reads the session and keeps it, and the second runs with it kept. Without
        // a kept entry the test would pass even if commits dropped nothing.
        ASSERT_TRUE(call(c.command).ok);
        ASSERT_TRUE(call(c.command).ok);
        ASSERT_TRUE(state->sessions.by_token.contains(token)) << "the session was not kept";
        // A read in a transaction of its own commits nothing.
        call("sales_get_by_id", Json{{"id", 1}});
        ASSERT_TRUE(state->sessions.by_token.contains(token)) << "a read dropped the kept session";

        Json change = c.change;
        change["id"] = caller;
        // Goes through handle_command rather than call(), which would send the caller's own token
        // and make this a change by the caller.
        Reply changed = handle_command(*state, "users_update", CallArgs{change, false, admin_token});
        ASSERT_TRUE(changed.ok) << changed.text;
        // The caller's token is the same as before, so the refusal shows that the kept entry was
        // not used again.
        EXPECT_EQ(call(c.command).text, c.refusal);
    }
    // Signing out is a commit of its own.
    as(cashier);
    // Puts the session among the kept ones, so that the sign-out has an entry to drop.
    ASSERT_TRUE(call("products_get_all").ok);
    ASSERT_TRUE(call("auth_logout").ok);
    EXPECT_EQ(call("products_get_all").text, kNotSignedIn);
}

// Expiry needs no commit: a kept session past its time is read again.
TEST_F(AccessTest, AKeptSessionPastItsTimeIsReadAgain) {
    as(cashier);
    ASSERT_TRUE(call("products_get_all").ok);
    // A reference into the map, used only until the next call, which may replace the entry; the
    // last check looks the token up again.
    auto& kept = state->sessions.by_token.at(*session_token);
    const std::string stored = kept.expires_at;
    // Ages the kept copy alone; the row in the database is still valid. Refusing on the old copy
    // would fail the next call, and going on with it would leave the year 2000 in the entry, so
    // the two checks together demand a new read.
    kept.expires_at = "2000-01-01 00:00:00";
    ASSERT_TRUE(call("products_get_all").ok);
    EXPECT_EQ(state->sessions.by_token.at(*session_token).expires_at, stored) << "the session was not read again";
}

// A change committed by another writer of the file (the sqlite3 shell, a
// repair script: here another connection) decides the very next call, as
// the program's own commits do, though the program's connection has read
// nothing since.
TEST_F(AccessTest, AChangeByAnotherWriterDecidesTheNextCall) {
    struct Case {
        const char* what;
        const char* change;  // ?1: the caller's id
        const char* refusal;
    };
    // Each change is made by plain SQL, so none of the program's own code runs that could drop the
    // kept session.
    const Case cases[] = {
        {"deactivation", "UPDATE users SET is_active = 0 WHERE id = ?1", kNotSignedIn},
        {"demotion", "UPDATE users SET role = 'cashier' WHERE id = ?1", kNotAllowed},
        {"session ended", "UPDATE sessions SET is_active = 0 WHERE user_id = ?1", kNotSignedIn},
        {"new password", "UPDATE users SET password_hash = 'another' WHERE id = ?1; "
                         "UPDATE sessions SET is_active = 0 WHERE user_id = ?1", kNotSignedIn},
    };
    // Without SQLITE_OPEN_CREATE a wrong path fails to open instead of making an empty database
    // that the program never reads.
    auto other = db::Connection::open((dir.path() / "corvello.db").string(), SQLITE_OPEN_READWRITE);
    // Waits up to 5 seconds for a lock held by the program's connection instead of failing at once
    // as busy.
    sqlite3_busy_timeout(other.handle(), 5000);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto caller = sign_in_as("manager", fmt::format("outside{}", ++n));
        ASSERT_TRUE(call("products_get_all").ok);
        ASSERT_TRUE(call("products_get_all").ok);
        ASSERT_TRUE(state->sessions.by_token.contains(*session_token)) << "the session was not kept";

        // Counted on the other connection: a read on the program's own would
        // show it the change before the call does.
        auto products = [&] { return *db::query_value<std::int64_t>(other, "SELECT COUNT(*) FROM products"); };
        const auto before = products();
        std::string_view change = c.change;
        // Runs the statements one by one with the caller's id bound to ?1 in each. "A; B" runs A,
        // then B; when no "; " is left, find gives npos, substr takes the whole rest, and the
        // emptied view ends the loop.
        while (!change.empty()) {
            const auto end = change.find("; ");
            other.execute(change.substr(0, end), caller);
            change = end == std::string_view::npos ? std::string_view() : change.substr(end + 2);
        }
        // A manager's write command, so the demoted caller is refused as well, and a refusal that
        // came too late would show as an extra product.
        EXPECT_EQ(err("products_create", {{"data", {{"name", "Tea"}, {"price", 10}}}}), c.refusal);
        EXPECT_EQ(products(), before);
    }
}

// An administrator's change that lands between a call's access check and its
// command decides the call: it is refused and changes nothing, or it runs
// with the role it now has.
TEST_F(AccessTest, AChangeBetweenCheckAndCommandDecidesTheCall) {
    // The test needs a hook inside dispatch, so it uses a registry of its own. The change made in
    // the hook goes through handle_command instead.
    Registry registry;
    register_all_commands(registry);
    const std::string admin_token = "session-" + std::to_string(admin);
    struct Case {
        const char* what;
        const char* role;  // the caller's before the change
        const char* command;
        Json args;
        Json change;                // users_update's arguments for the caller
        const char* refusal;        // nullptr: the call goes through
        bool someone_else = false;  // the change is to another user
    };
    const Json product = {{"data", {{"name", "Tea"}, {"price", 10}}}};
    const Json rename = {{"key", "business_name"}, {"value", "Changed"}};
    // In most cases the caller loses the right after the check has passed it. The two with a null
    // refusal guard the other side: a change to another user must not stop the call, and a
    // promotion must already count.
    const std::vector<Case> cases = {
        {"deactivation", "manager", "products_create", product, {{"isActive", false}}, kNotSignedIn},
        {"demotion", "manager", "products_create", product, {{"role", "cashier"}}, kNotAllowed},
        {"new password", "manager", "products_create", product, {{"password", "another secret"}}, kNotSignedIn},
        {"deactivation, on the read lane", "manager", "products_get_all", Json::object(), {{"isActive", false}},
         kNotSignedIn},
        {"a change to someone else", "manager", "products_create", product, {{"role", "manager"}}, nullptr, true},
        // settings_set checks the key's level itself: with the role the caller has now.
        {"demotion, judged by the command", "admin", "settings_set", rename, {{"role", "cashier"}}, kNotAllowed},
        {"promotion, judged by the command", "manager", "settings_set", rename, {{"role", "admin"}}, nullptr},
    };
    // Sums up what the tested commands can change in one text, such as "2 products, named
    // Changed", with "-" when the name has no row. Comparing it before and after shows whether the
    // command did anything.
    auto written = [&] {
        return fmt::format("{} products, named {}",
                           *db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM products"),
                           db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = 'business_name'")
                               .value_or("-"));
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto caller = sign_in_as(c.role, fmt::format("caller{}", ++n));
        Json change = c.change;
        change["id"] = c.someone_else ? cashier : caller;
        // Runs once the access check has passed and before the command starts. A failed ASSERT in
        // here leaves only the lambda; the outer test goes on to its own checks.
        registry.after_access_check([&] {
            Reply r = handle_command(*state, "users_update", CallArgs{change, false, admin_token});
            ASSERT_TRUE(r.ok) << r.text;
        });
        // Needs no allowance for the hook's users_update, which touches neither products nor the
        // business name.
        const std::string before = written();
        Reply r = *registry.dispatch(*state, c.command, CallArgs{c.args, false, session_token});
        // The hook holds a reference to this round's change, so it is taken out before that
        // variable ends.
        registry.after_access_check(nullptr);
        if (c.refusal) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.text, c.refusal);
            EXPECT_EQ(written(), before);
        } else {
            EXPECT_TRUE(r.ok) << r.text;
            EXPECT_NE(written(), before);
        }
        // Gives the next case a start without a name, so that a rename to "Changed" shows as a
        // difference.
        conn().execute("DELETE FROM settings WHERE key = 'business_name'");
    }
}

// Follows the opening and closing of setup in order: closed by an active admin, opened once there
// is none, closed again by the setting. Each step builds on the state the one before it left.
TEST_F(AccessTest, FirstRunCommandsAreOpenOnlyUntilSetupIsComplete) {
    conn().execute("UPDATE settings SET value = 'false' WHERE key = 'setup_completed'");
    // An active administrator closes setup whatever the setting says.
    EXPECT_EQ(err("settings_set", {{"key", "business_name"}, {"value", "Taken"}}), kNotSignedIn);
    // With no active admin and the setting at "false", the first-run commands are open to a caller
    // without a session.
    conn().execute("UPDATE users SET is_active = 0 WHERE id = ?1", admin);
    EXPECT_EQ(ok("setup_provision", {{"business", {{"business_name", "Shop"}}}}), Json());
    EXPECT_EQ(ok("settings_set_multiple", {{"settings", {{"business_mode", "retail"}}}}), Json());
    // This write closes the door behind itself: the same kind of call is refused from the next
    // line on.
    EXPECT_EQ(ok("settings_set", {{"key", "setup_completed"}, {"value", "true"}}), Json());

    EXPECT_EQ(err("setup_provision", {{"business", {{"business_name", "Taken"}}}}), kNotSignedIn);
    EXPECT_EQ(err("settings_set", {{"key", "business_name"}, {"value", "Taken"}}), kNotSignedIn);
    // With setup complete a signed-in manager is told kNotAllowed, where the callers without a
    // session above got kNotSignedIn.
    as(manager);
    EXPECT_EQ(err("setup_load_sample_data"), kNotAllowed);
    // "Shop" came from the permitted setup_provision; finding it here shows that no attempt to
    // write "Taken" got through.
    EXPECT_EQ(*db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = 'business_name'"),
              "Shop");
}

// The key decides who may write: the error record is open to nobody signed in, the theme to a
// cashier, and the business name to an admin but not to a cashier. Caller 0 is nobody.
TEST_F(AccessTest, SettingsKeysDecideWhoMayWriteThem) {
    struct Case {
        const char* key;
        std::int64_t caller;
        const char* refusal;  // nullptr: written
    };
    const Case cases[] = {
        {"last_frontend_error", 0, nullptr},       {"theme_mode", 0, kNotSignedIn},
        {"theme_mode", cashier, nullptr},          {"business_name", cashier, kNotAllowed},
        {"gst_enabled", manager, kNotAllowed},     {"business_name", admin, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} by user {}", c.key, c.caller));
        as(c.caller);
        // Clears the key so that a refused case can expect no row at all, whatever an earlier case
        // or the initial data stored.
        conn().execute("DELETE FROM settings WHERE key = ?1", c.key);
        for (const Json& args : {Json{{"key", c.key}, {"value", "v"}}}) {
            Reply single = call("settings_set", args);
            // Sends the same key through the batch command, which must judge it exactly as the
            // single one does.
            Reply multiple = call("settings_set_multiple", Json{{"settings", {{c.key, "v"}}}});
            if (c.refusal) {
                EXPECT_EQ(single.text, c.refusal);
                EXPECT_EQ(multiple.text, c.refusal);
                EXPECT_FALSE(db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = ?1", c.key));
            } else {
                EXPECT_TRUE(single.ok && multiple.ok) << single.text << multiple.text;
            }
        }
    }
    // One refused key keeps the whole batch out.
    as(cashier);
    EXPECT_EQ(err("settings_set_multiple", {{"settings", {{"theme_mode", "dark"}, {"business_name", "X"}}}}),
              kNotAllowed);
    // The loop above left "v" here. "dark" would mean that the permitted key was written before
    // the refused one stopped the batch.
    EXPECT_NE(db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = 'theme_mode'"), "dark");
}

TEST_F(AccessTest, ActingUserArgumentsMustNameTheCaller) {
    conn().execute("INSERT INTO products (name, price, stock_quantity) VALUES ('Tea', 10, 5)");
    const auto product = conn().last_insert_rowid();
    // Asks for 2 more of a product that has 5 in stock, with the given user named as the one
    // acting.
    auto adjust = [&](std::int64_t user) {
        return call("inventory_adjust", Json{{"data",
                                              {{"product_id", product},
                                               {"adjustment_type", "adjustment"},
                                               {"quantity_change", 2},
                                               {"user_id", user}}}});
    };
    as(manager);
    // The manager may adjust stock, so what is refused here is naming someone else as the acting
    // user.
    EXPECT_EQ(adjust(admin).text, kNotAllowed);
    as(cashier);
    EXPECT_EQ(adjust(cashier).text, kNotAllowed) << "a cashier may not adjust stock at all";
    // Either refused call would have made this 7 and left a movement row.
    EXPECT_EQ(*db::query_value<double>(conn(), "SELECT stock_quantity FROM products WHERE id = ?1", product), 5);
    EXPECT_EQ(*db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM inventory_movements"), 0);
    as(manager);
    EXPECT_TRUE(adjust(manager).ok);
}

TEST_F(AccessTest, OwnAccountsAndOtherUsersAccounts) {
    // A real hash of a known password, so that the cases can send the right currentPassword.
    conn().execute("UPDATE users SET password_hash = ?1 WHERE id = ?2", commands::hash_password("old-pass").value(), cashier);
    struct Case {
        const char* what;
        std::int64_t caller;
        Json args;  // id added
        std::int64_t target;
        const char* error;  // nullptr: resolves
    };
    // The order matters: the second case needs "old-pass" to be current, and both it and the
    // admin's later reset replace it. A missing current password gives "Invalid password", as the
    // caller has the right but not the proof; kNotAllowed means there is no such right. The active
    // flag is refused even when the value sent is the one already stored.
    const Case cases[] = {
        {"own name", cashier, {{"fullName", "Ravi"}}, cashier, nullptr},
        {"own password with the current one", cashier, {{"password", "new-pass"}, {"currentPassword", "old-pass"}},
         cashier, nullptr},
        {"own password without the current one", cashier, {{"password", "x-pass"}}, cashier, "Invalid password"},
        {"own role", cashier, {{"role", "admin"}}, cashier, kNotAllowed},
        {"own active flag", manager, {{"isActive", true}}, manager, kNotAllowed},
        {"another user's name", manager, {{"fullName", "Boss"}}, admin, kNotAllowed},
        {"another user's password", manager, {{"password", "x-pass"}}, cashier, kNotAllowed},
        {"an admin resets another's password", admin, {{"password", "reset-pass"}}, cashier, nullptr},
        {"an admin's own password without the current one", admin, {{"password", "x-pass"}}, admin,
         "Invalid password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        as(c.caller);
        Json args = c.args;
        args["id"] = c.target;
        Reply r = call("users_update", args);
        // The error text is compared, not just the failure, so the two kinds of refusal cannot be
        // mistaken for each other.
        if (c.error) EXPECT_EQ(r.text, c.error);
        else EXPECT_TRUE(r.ok) << r.text;
    }
    // Looks past the replies: the refused requests for the admin role and for another user's name
    // left both rows as they were.
    EXPECT_EQ(*db::query_value<std::string>(conn(), "SELECT role FROM users WHERE id = ?1", cashier), "cashier");
    EXPECT_EQ(*db::query_value<std::string>(conn(), "SELECT full_name FROM users WHERE id = ?1", admin), "Test admin");
}

}  // namespace
}  // namespace corvello::testing
