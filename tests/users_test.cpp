/*
 * Checks the user commands from creation to deactivation: which accounts they accept, what an
 * update changes, when the last active administrator is protected and which sessions a change
 * ends. Commands go through the dispatcher with the fixture's session token, while stored rows are
 * read and aged directly in the database to show effects the replies don't carry. Most tests
 * create their accounts as a temporary administrator and then hand over to one of them, and that
 * order matters because the hand-over deletes the temporary account that was allowed to create
 * them.
 */
#include "commands/passwords.hpp"
#include "support.hpp"

namespace corvello::testing {
namespace {

// Compared as a whole wherever the guard refuses, for demotion and deactivation alike.
constexpr const char* kLastAdmin = "The last active administrator cannot be deactivated or demoted.";
// Written over updated_at before a call; a row that still carries it afterwards was not updated.
constexpr const char* kOldStamp = "2000-01-01 00:00:00";

// The session token decides who is acting, so signing in as another user in the middle of a test
// changes the rights of the calls that follow.
class UsersTest : public DbTest {
protected:
    // A bootstrap administrator makes the first accounts; become() hands
    // over to one of them and removes it, so counts and the last-admin guard
    // see only each test's own accounts.
    void SetUp() override {
        DbTest::SetUp();
        root = sign_in_as("admin", "root");
    }
    // The new session is opened first, so later calls have a valid token once root is gone. Root's
    // sessions are deleted before root, so none is left pointing at a missing user.
    void become(std::int64_t id) {
        sign_in_user(id);
        conn().execute("DELETE FROM sessions WHERE user_id = ?1", root);
        conn().execute("DELETE FROM users WHERE id = ?1", root);
    }
    std::int64_t root = 0;

    // The acting user must be allowed to create accounts: root before become(), or an
    // administrator after it.
    std::int64_t create(const std::string& username, const std::string& password, const std::string& role,
                        const std::string& full_name = "Someone") {
        return ok("users_create", {{"data",
                                    {{"username", username},
                                     {"password", password},
                                     {"full_name", full_name},
                                     {"role", role}}}})
            .get<std::int64_t>();
    }

    // Holds the stored values, including the password hash, which users_get_all leaves out.
    struct Row {
        std::string full_name, role, password_hash, updated_at;
        bool is_active;
    };
    Row row(std::int64_t id) {
        auto st = conn().prepare("SELECT full_name, role, password_hash, updated_at, is_active FROM users WHERE id = ?1");
        st.bind_all(id);
        // A missing id is recorded as a failure here, so the helper is meant for accounts known to
        // exist.
        EXPECT_TRUE(st.step());
        return {st.get<std::string>(0), st.get<std::string>(1), st.get<std::string>(2), st.get<std::string>(3),
                st.get<bool>(4)};
    }
    // Verification can itself fail; that counts as a password that doesn't match.
    bool password_is(std::int64_t id, const std::string& password) {
        auto r = commands::verify_password(password, row(id).password_hash);
        return r.ok() && *r;
    }
    // Marks every row as untouched so a fresh updated_at shows.
    void age_rows() { conn().execute("UPDATE users SET updated_at = ?1", kOldStamp); }
};

TEST_F(UsersTest, CreateAndListInIdOrderWithoutHashes) {
    auto a = create("boss", "admin-pass", "admin", "Asha Boss");
    auto c = create("till", "till-pass", "cashier", "Ravi Till");
    // The two creates follow each other, so the ids are consecutive, and list[0] and list[1] below
    // are boss and till.
    EXPECT_EQ(c, a + 1);
    become(a);
    // Set directly in the table, so that only the listing is tested here and not the deactivation
    // command.
    conn().execute("UPDATE users SET is_active = 0 WHERE id = ?1", c);

    Json list = ok("users_get_all");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["username"], "boss");
    EXPECT_EQ(list[0]["full_name"], "Asha Boss");
    EXPECT_EQ(list[0]["role"], "admin");
    EXPECT_EQ(list[0]["is_active"], true);
    EXPECT_EQ(list[1]["is_active"], false);  // deactivated accounts stay listed
    EXPECT_FALSE(list[0].contains("password_hash"));
    EXPECT_FALSE(list[0].contains("password"));
    // Keys in declaration order, created_at as UTC text.
    Reply raw = call("users_get_all");
    // Position 0 is the opening bracket of the array, so 1 means that id is the first key of the
    // first record. The raw text is searched because a parsed object need not keep the order of
    // its keys.
    EXPECT_EQ(raw.text.find("{\"id\":"), 1u);
    EXPECT_LT(raw.text.find("\"is_active\""), raw.text.find("\"created_at\""));
    // 19 characters is the length of a stamp like 2000-01-01 00:00:00, with no fraction and no
    // zone suffix.
    EXPECT_EQ(list[0]["created_at"].get<std::string>().size(), 19u);

    EXPECT_TRUE(password_is(a, "admin-pass"));
}

TEST_F(UsersTest, CreateFailuresReportTheEngineAndStoreNothing) {
    // Hands over at once, so the counts of 1 and 2 below don't include root.
    become(create("boss", "password-1", "admin"));
    EXPECT_EQ(err("users_create",
                  {{"data", {{"username", "boss"}, {"password", "password-x"}, {"full_name", "Other"}, {"role", "cashier"}}}}),
              "UNIQUE constraint failed: users.username");
    // The username is free this time, so the role alone causes the refusal.
    EXPECT_EQ(err("users_create",
                  {{"data", {{"username", "new"}, {"password", "password-x"}, {"full_name", "Other"}, {"role", "owner"}}}}),
              "CHECK constraint failed: role IN ('admin', 'manager', 'cashier')");
    EXPECT_EQ(ok("users_get_all").size(), 1u);
    // Names are stored exactly: a different case or a blank makes a new account.
    create("Boss ", "password-2", "cashier");
    // "Boss " differs from "boss" by its capital and by the space at its end, and neither is
    // normalised away.
    EXPECT_EQ(ok("users_get_all").size(), 2u);
}

// A sign-in name counts code points: 64 fit whatever their bytes, 65 do not.
TEST_F(UsersTest, SignInNamesHoldAtMost64Characters) {
    become(create("boss", "password-1", "admin"));
    // Works on whole strings, so a character of several bytes is repeated intact.
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    // All three are 64 characters but take 64, 192 and 256 bytes in UTF-8, so a limit counted in
    // bytes would refuse the last two.
    for (const std::string& name : {repeat("u", 64), repeat("न", 64), repeat("\U0001F600", 64)}) {
        create(name, "password-2", "cashier");
        // Signing in with the same text shows that the name was stored whole and not cut short.
        EXPECT_EQ(ok("auth_login", {{"username", name}, {"password", "password-2"}})["success"], true) << name;
    }
    const auto accounts = ok("users_get_all").size();
    // The third name mixes widths: 64 letters plus one three-byte character make 65 characters.
    // The last one is far over the limit and must get the same plain refusal.
    for (const std::string& name : {repeat("u", 65), repeat("न", 65), repeat("u", 64) + "न", repeat("u", 300000)})
        EXPECT_EQ(err("users_create", {{"data",
                                        {{"username", name},
                                         {"password", "password-2"},
                                         {"full_name", "Long"},
                                         {"role", "cashier"}}}}),
                  "Username must be at most 64 characters")
            << name.size();
    // The count was taken after the accepted names were created, so it changes only if one of the
    // long names was stored.
    EXPECT_EQ(ok("users_get_all").size(), accounts);
}

// One row holds a call and the complete state expected after it, so a refused call is checked for
// changing nothing just as a successful one is for its changes.
struct UpdateCase {
    const char* name;
    Json args;               // without id; id is the cashier unless "target" says otherwise
    const char* target;      // "cashier", "admin" or "unknown"
    const char* error;       // nullptr when the call resolves
    const char* full_name;   // the cashier's (or admin's) values afterwards
    const char* role;
    bool is_active;
    const char* password;
    bool touched;            // updated_at renewed
};

TEST_F(UsersTest, UpdateCases) {
    // A current password is checked only when a new one comes with it: "nope" next to a new
    // password refuses the whole call, but next to a name it is ignored. Null counts as absent,
    // and a call that changes nothing leaves updated_at alone.
    const UpdateCase cases[] = {
        {"id alone", Json::object(), "cashier", nullptr, "Ravi", "cashier", true, "old-pass", false},
        {"nulls are absent", {{"fullName", nullptr}, {"role", nullptr}, {"password", nullptr}, {"isActive", nullptr}},
         "cashier", nullptr, "Ravi", "cashier", true, "old-pass", false},
        {"full name", {{"fullName", "Ravi Kumar"}}, "cashier", nullptr, "Ravi Kumar", "cashier", true, "old-pass", true},
        {"snake key is not read", {{"full_name", "Nope"}}, "cashier", nullptr, "Ravi", "cashier", true, "old-pass",
         false},
        {"camel key wins over snake", {{"fullName", "Ravi K"}, {"full_name", "Nope"}}, "cashier", nullptr, "Ravi K",
         "cashier", true, "old-pass", true},
        {"role", {{"role", "manager"}}, "cashier", nullptr, "Ravi", "manager", true, "old-pass", true},
        {"password without current", {{"password", "new-pass"}}, "cashier", nullptr, "Ravi", "cashier", true,
         "new-pass", true},
        {"deactivate", {{"isActive", false}}, "cashier", nullptr, "Ravi", "cashier", false, "old-pass", true},
        {"all with right current password",
         {{"fullName", "R K"}, {"role", "manager"}, {"password", "new-pass"}, {"currentPassword", "old-pass"},
          {"isActive", false}},
         "cashier", nullptr, "R K", "manager", false, "new-pass", true},
        {"wrong current password changes nothing",
         {{"fullName", "R K"}, {"role", "manager"}, {"password", "new-pass"}, {"currentPassword", "nope"}},
         "cashier", "Invalid password", "Ravi", "cashier", true, "old-pass", false},
        {"current password alone is ignored", {{"fullName", "R K"}, {"currentPassword", "nope"}}, "cashier", nullptr,
         "R K", "cashier", true, "old-pass", true},
        {"bad role fails the whole call",
         {{"fullName", "R K"}, {"role", "owner"}},
         "cashier", "CHECK constraint failed: role IN ('admin', 'manager', 'cashier')", "Ravi", "cashier", true,
         "old-pass", false},
        {"unknown id changes nothing", {{"fullName", "Ghost"}, {"isActive", false}}, "unknown", nullptr, "Ravi",
         "cashier", true, "old-pass", false},
        {"unknown id with password check", {{"password", "password-x"}, {"currentPassword", "old-pass"}}, "unknown",
         "Invalid password", "Ravi", "cashier", true, "old-pass", false},
        {"last admin cannot be demoted", {{"fullName", "Boss 2"}, {"role", "manager"}}, "admin", kLastAdmin, "Asha",
         "admin", true, "admin-pass", false},
        {"last admin cannot be deactivated", {{"isActive", false}}, "admin", kLastAdmin, "Asha", "admin", true,
         "admin-pass", false},
        {"last admin may change the rest",
         {{"fullName", "Asha B"}, {"role", "admin"}, {"isActive", true}, {"password", "password-2"},
          {"currentPassword", "admin-pass"}},
         "admin", nullptr, "Asha B", "admin", true, "password-2", true},
    };

    // One pair of accounts for all cases, reset between them.
    const auto admin = create("boss", "admin-pass", "admin", "Asha");
    // Root still exists here. After become() below, boss is the only administrator, which the
    // three last-admin cases depend on.
    const auto cashier = create("till", "old-pass", "cashier", "Ravi");
    become(admin);
    // Both hashes are saved so that the loop can restore the original passwords by writing them
    // back, without hashing again.
    const auto admin_hash = row(admin).password_hash;
    const auto cashier_hash = row(cashier).password_hash;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes whatever the previous case did to the administrator, for example the "password-2"
        // of the last-admin case, so the cases don't depend on their order.
        conn().execute("UPDATE users SET full_name = 'Asha', role = 'admin', is_active = 1, password_hash = ?1 "
                       "WHERE id = ?2",
                       admin_hash, admin);
        conn().execute("UPDATE users SET full_name = 'Ravi', role = 'cashier', is_active = 1, password_hash = ?1 "
                       "WHERE id = ?2",
                       cashier_hash, cashier);
        // Has to follow the resets and come right before the call, so a new stamp can only come
        // from the command under test.
        age_rows();

        const std::string target = c.target;
        // 999 belongs to neither account.
        const std::int64_t id = target == "admin" ? admin : target == "cashier" ? cashier : 999;
        Json args = c.args;
        // Added after copying the case's arguments, since the real ids are not known when the
        // table is written.
        args["id"] = id;
        if (c.error) {
            EXPECT_EQ(err("users_update", args), c.error);
        } else {
            EXPECT_EQ(ok("users_update", args), Json());
        }

        // For an unknown id the cashier is examined, to show that an update aimed at nobody did
        // not land on an existing account.
        const auto checked = target == "admin" ? admin : cashier;
        Row r = row(checked);
        EXPECT_EQ(r.full_name, c.full_name);
        EXPECT_EQ(r.role, c.role);
        EXPECT_EQ(r.is_active, c.is_active);
        EXPECT_TRUE(password_is(checked, c.password));
        // Tests both directions: a change must renew the stamp, and a refused or empty call must
        // not.
        EXPECT_EQ(r.updated_at != kOldStamp, c.touched);
        // The other account is never touched.
        EXPECT_EQ(row(checked == admin ? cashier : admin).updated_at, kOldStamp);
    }
}

// The test passes the role of last administrator from one account to another and tries the guard
// at each stage.
TEST_F(UsersTest, AdminGuardCountsOnlyActiveAdmins) {
    const auto first = create("boss", "password", "admin");
    const auto second = create("boss2", "password", "admin");
    const auto manager = create("mgr", "password", "manager");
    // Leaves two active administrators, boss and boss2, with boss2 acting.
    become(second);

    // With another active administrator, an admin may deactivate another's or their own account.
    EXPECT_EQ(ok("users_delete", {{"id", first}}), Json());
    // boss is now inactive, so boss2 is the last one and can't deactivate the own account. The
    // next call shows that demotion is refused for the same reason.
    EXPECT_EQ(err("users_delete", {{"id", second}}), kLastAdmin);
    EXPECT_EQ(err("users_update", {{"id", second}, {"role", "cashier"}}), kLastAdmin);
    EXPECT_TRUE(row(second).is_active);

    // Promoting someone else frees the former last one.
    EXPECT_EQ(ok("users_update", {{"id", manager}, {"role", "admin"}}), Json());
    // boss2 is about to lose the administrator role, so the promoted manager takes over the
    // session for the remaining calls.
    sign_in_user(manager);
    EXPECT_EQ(ok("users_update", {{"id", second}, {"role", "cashier"}}), Json());
    // Now the promoted manager is the only active administrator: boss is inactive and boss2 a
    // cashier.
    EXPECT_EQ(err("users_delete", {{"id", manager}}), kLastAdmin);

    // Deactivating a non-admin or an already inactive admin is always fine;
    // an unknown id answers null.
    EXPECT_EQ(ok("users_delete", {{"id", second}}), Json());
    // boss has the administrator role but is inactive, so deactivating it again takes away no
    // active administrator.
    EXPECT_EQ(ok("users_delete", {{"id", first}}), Json());
    EXPECT_EQ(ok("users_delete", {{"id", 999}}), Json());
    // Read from the row because the reply is null even for an unknown id, and so proves nothing
    // about the change.
    EXPECT_FALSE(row(second).is_active);

    // Reactivating an inactive admin is allowed and makes the other one free to go.
    EXPECT_EQ(ok("users_update", {{"id", first}, {"isActive", true}}), Json());
    // boss is active again, so the manager may deactivate even the account that is making the
    // call.
    EXPECT_EQ(ok("users_delete", {{"id", manager}}), Json());
}

TEST_F(UsersTest, DeactivationKeepsTheRowAndEndsSignInAndSession) {
    become(create("boss", "admin-pass", "admin"));
    const auto cashier = create("till", "till-pass", "cashier");
    Json login = ok("auth_login", {{"username", "till"}, {"password", "till-pass"}});
    ASSERT_EQ(login["success"], true);
    const std::string token = login["token"];
    // Shows that the token works before the deactivation; without this, the null at the end could
    // come from a session that was never open.
    ASSERT_TRUE(ok("auth_get_session", {{"token", token}}).is_object());

    EXPECT_EQ(ok("users_delete", {{"id", cashier}}), Json());
    Json list = ok("users_get_all");
    ASSERT_EQ(list.size(), 2u);
    // The list is in id order, so index 1 is the cashier, still listed but inactive.
    EXPECT_EQ(list[1]["is_active"], false);
    // The password is right, yet the sign-in of a deactivated account answers as if there were no
    // such user.
    EXPECT_EQ(ok("auth_login", {{"username", "till"}, {"password", "till-pass"}})["error"], "User not found");
    EXPECT_EQ(ok("auth_get_session", {{"token", token}}), Json());
}

// Whether the token still opens a session, as the page's calls check it.
// (auth_get_session would answer the same; this reads the dispatcher's view.)
class SessionsEndTest : public UsersTest {
protected:
    // Returns the token without storing it in session_token, so the test goes on acting as whoever
    // was signed in before. If the sign-in failed there is no token, and an empty string is
    // returned.
    std::string sign_in(const std::string& username, const std::string& password) {
        Json login = ok("auth_login", {{"username", username}, {"password", password}});
        EXPECT_EQ(login["success"], true) << login.dump();
        return login["token"].is_string() ? login["token"].get<std::string>() : std::string();
    }
    // An ended session gives null and an open one an object; the call itself resolves either way.
    bool open(const std::string& token) { return ok("auth_get_session", {{"token", token}}).is_object(); }
    // A second session of the user beside the one sign-in leaves open (as
    // another till that signed in before this one's sign-in would have).
    std::string extra_session(std::int64_t id, const std::string& token) {
        // Written straight to the table because a real sign-in would not leave the earlier session
        // open beside it. The caller picks the token, and each must be different.
        conn().execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))",
                       id, token);
        return token;
    }
};

// The two cases are a new password set by someone else and a deactivation. Both have to end the
// session from the sign-in and the extra one alike.
TEST_F(SessionsEndTest, AnAdministratorsChangeEndsEverySessionOfTheUser) {
    become(create("boss", "admin-pass", "admin"));
    const auto till = create("till", "till-pass", "cashier");
    struct Case {
        const char* what;
        Json change;
    };
    const std::vector<Case> cases = {
        {"new password", {{"password", "fresh-pass-1"}}},
        {"deactivated", {{"isActive", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the account back to active with a known password, which the case before may have
        // changed. It must come before the sign-in, because setting a password ends the user's
        // sessions.
        ok("users_update", {{"id", till}, {"isActive", true}, {"password", "till-pass"}});
        const std::string token = sign_in("till", "till-pass");
        // The case's name is part of the token, so the two rounds don't use the same one.
        const std::string other = extra_session(till, std::string("other-") + c.what);
        Json args = c.change;
        args["id"] = till;
        EXPECT_EQ(ok("users_update", args), Json());
        EXPECT_FALSE(open(token));
        EXPECT_FALSE(open(other));
        // Reactivation does not bring an ended session back.
        ok("users_update", {{"id", till}, {"isActive", true}});
        // Deactivation ended the session for good; had it only been blocked while the account was
        // inactive, it would open again here.
        EXPECT_FALSE(open(token));
    }
    // users_delete deactivates too.
    const std::string token = sign_in("till", "till-pass");
    // The last case changed no password and the loop reactivated the account, so the sign-in with
    // "till-pass" just above succeeds.
    EXPECT_EQ(ok("users_delete", {{"id", till}}), Json());
    ok("users_update", {{"id", till}, {"isActive", true}});
    EXPECT_FALSE(open(token));
    // The administrator's own session is not touched by any of it.
    EXPECT_TRUE(ok("users_get_all").is_array());
}

// Here the user acts on the own account, so the session that makes the change is spared and the
// others end.
TEST_F(SessionsEndTest, ChangingYourOwnPasswordKeepsOnlyThisSession) {
    become(create("boss", "admin-pass", "admin"));
    const auto till = create("till", "till-pass", "cashier");
    const std::string mine = sign_in("till", "till-pass");
    const std::string other = extra_session(till, "other-till");
    // From here on the calls run as the cashier. Under the administrator's token the same change
    // would end this session too.
    session_token = mine;
    EXPECT_EQ(ok("users_update", {{"id", till}, {"password", "fresh-pass-1"}, {"currentPassword", "till-pass"}}),
              Json());
    // Keeping this one open means the person who changed the password isn't signed out by doing
    // so.
    EXPECT_TRUE(open(mine));
    EXPECT_FALSE(open(other));
    // A change of name alone ends nothing.
    const std::string third = extra_session(till, "third-till");
    // Neither a password nor the active flag is changed, so the extra session opened just before
    // survives.
    EXPECT_EQ(ok("users_update", {{"id", till}, {"fullName", "Till Two"}}), Json());
    EXPECT_TRUE(open(third));
}

// One rule wherever a password is set: at least 8 characters (not bytes).
TEST_F(UsersTest, EveryPasswordSetFollowsTheLengthRule) {
    // No hand-over is made, so root stays signed in for the creates and updates of this test.
    const auto till = create("till", "till-pass", "cashier");
    const std::string before = row(till).password_hash;
    // The last entry is seven rupee signs, 21 bytes in UTF-8: a rule that counted bytes would let
    // it through. "7 chars" is itself seven characters, one short of the limit.
    for (const std::string password : {"", "short", "7 chars", "\u20B9\u20B9\u20B9\u20B9\u20B9\u20B9\u20B9"}) {
        SCOPED_TRACE(password);
        EXPECT_EQ(err("users_create",
                      {{"data", {{"username", "new"}, {"password", password}, {"full_name", "N"}, {"role", "cashier"}}}}),
                  "Password must be at least 8 characters");
        EXPECT_EQ(err("users_update", {{"id", till}, {"password", password}}), "Password must be at least 8 characters");
    }
    // The same hash after all the refusals means no short password was stored, not even for a
    // moment that a later update covered up.
    EXPECT_EQ(row(till).password_hash, before);
    // All four creates used the name "new", so one count covers them.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM users WHERE username = 'new'"), 0);
    // Eight characters are enough, whatever their bytes.
    EXPECT_GT(create("rupees", "\u20B9\u20B9\u20B9\u20B9\u20B9\u20B9\u20B9\u20B9", "cashier"), 0);
    // Exactly eight characters, the shortest password accepted on an update.
    EXPECT_EQ(ok("users_update", {{"id", till}, {"password", "12345678"}}), Json());
}

TEST_F(UsersTest, PasswordWithANulByteIsRefusedAndNothingChanges) {
    using namespace std::string_literals;
    become(create("boss", "admin-pass", "admin"));
    const auto id = create("till", "old-pass", "cashier", "Ravi");
    age_rows();
    // The s suffix keeps the bytes after the NUL; as a plain C string this would end at "new".
    // With it the password has eight characters, so the length rule is met and the NUL is what
    // gets refused.
    EXPECT_EQ(err("users_update", {{"id", id}, {"fullName", "R K"}, {"password", "new\0pass"s}}),
              "Password must not contain a NUL character");
    // The name came in the same call with a valid value, so finding "Ravi" shows that the call was
    // refused as a whole.
    EXPECT_EQ(row(id).full_name, "Ravi");
    EXPECT_EQ(row(id).updated_at, kOldStamp);
    EXPECT_TRUE(password_is(id, "old-pass"));
    // The stored password does not also accept a NUL and anything after it.
    EXPECT_EQ(ok("auth_login", {{"username", "till"}, {"password", "old-pass\0x"s}})["error"], "Invalid password");

    // A NUL at the very start is refused for the NUL as well, and not reported as an empty or
    // short password.
    EXPECT_EQ(err("users_create", {{"data",
                                    {{"username", "nul"},
                                     {"password", "\0long enough"s},
                                     {"full_name", "N"},
                                     {"role", "cashier"}}}}),
              "Password must not contain a NUL character");
    // boss and till only; the refused account was not stored.
    EXPECT_EQ(ok("users_get_all").size(), 2u);
}

TEST_F(UsersTest, MalformedCallsAreRejectedBeforeRunning) {
    // Both arguments have the wrong type, and the error is about id, so the id is reported ahead
    // of isActive.
    EXPECT_EQ(err("users_update", {{"id", "x"}, {"isActive", "yes"}}),
              "invalid args `id` for command `users_update`: invalid type: string \"x\", expected i64");
    // currentPassword is checked for its type even when no new password is sent, although its
    // value would then be ignored.
    EXPECT_NE(err("users_update", {{"id", 1}, {"currentPassword", 5}}).find("`currentPassword`"), std::string::npos);
    // Password, full name and role are all missing; the error must name the password.
    EXPECT_NE(err("users_create", {{"data", {{"username", "u"}}}}).find("missing field `password`"),
              std::string::npos);
}

}  // namespace
}  // namespace corvello::testing
