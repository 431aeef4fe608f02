#include "commands/passwords.hpp"
#include "support.hpp"

#include <chrono>
#include <malloc.h>
#include <fstream>
#include <regex>

#include <unistd.h>

namespace corvello::testing {
namespace {

class AuthTest : public DbTest {
protected:
    // A user row as user management would store it.
    std::int64_t add_user(const std::string& username, const std::string& password, const std::string& role = "cashier",
                          bool active = true) {
        auto hash = commands::hash_password(password);
        EXPECT_TRUE(hash.ok());
        conn().execute("INSERT INTO users (username, password_hash, full_name, role, is_active) VALUES (?1, ?2, ?3, ?4, ?5)",
                       username, *hash, username + " Full", role, active);
        return conn().last_insert_rowid();
    }
    Json login(const std::string& username, const std::string& password) {
        return ok("auth_login", {{"username", username}, {"password", password}});
    }
    std::string login_token(const std::string& username, const std::string& password) {
        Json r = login(username, password);
        EXPECT_TRUE(r["success"].get<bool>()) << r.dump();
        return r["token"].is_string() ? r["token"].get<std::string>() : std::string();
    }
    Json session(const std::string& token) { return ok("auth_get_session", {{"token", token}}); }
    std::int64_t count(const char* sql) { return *db::query_value<std::int64_t>(conn(), sql); }
};

TEST_F(AuthTest, SignInAnswersUserAndFreshTokenInOrder) {
    auto id = add_user("asha", "correct horse", "manager");
    Reply r = call("auth_login", Json{{"username", "asha"}, {"password", "correct horse"}});
    ASSERT_TRUE(r.ok) << r.text;
    // Keys in declaration order; the hash never leaves the back end.
    std::regex shape(R"re(\{"success":true,"user":\{"id":(\d+),"username":"asha","full_name":"asha Full",)re"
                     R"re("role":"manager","is_active":true\},"token":"([0-9a-f-]{36})","error":null\})re");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.text, m, shape)) << r.text;
    EXPECT_EQ(std::stoll(m[1]), id);
    EXPECT_TRUE(std::regex_match(m[2].str(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << m[2];

    EXPECT_EQ(session(m[2])["user"]["username"], "asha");
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_logs WHERE action = 'login' AND entity_type = 'user' "
                    "AND entity_id = user_id AND details IS NULL"),
              1);
    // The session lasts 24 hours from its start. The start is the database's clock and the
    // expiry the program's, read a moment apart, so a second may tick between them.
    auto span = count("SELECT CAST(round((julianday(expires_at) - julianday(started_at)) * 86400) AS INTEGER) "
                      "FROM sessions");
    EXPECT_GE(span, 86400 - 1);
    EXPECT_LE(span, 86400 + 1);
}

TEST_F(AuthTest, RefusedSignInsComeBackInsideTheAnswer) {
    add_user("ravi", "pass word 1");
    add_user("gone", "pass word 1", "cashier", false);
    conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('plain', 'pass word 1', 'P', 'admin')");
    struct Case {
        const char* username;
        const char* password;
        const char* error;
    };
    for (const Case& c : std::initializer_list<Case>{{"ravi", "pass word 2", "Invalid password"},
                                                       {"ravi", "", "Invalid password"},
                                                       {"Ravi", "pass word 1", "User not found"},
                                                       {"ravi ", "pass word 1", "User not found"},
                                                       {"nobody", "pass word 1", "User not found"},
                                                       {"gone", "pass word 1", "User not found"},
                                                       // a stored text that is not a bcrypt hash never matches
                                                       {"plain", "pass word 1", "Invalid password"}}) {
        Json r = login(c.username, c.password);
        EXPECT_EQ(r, (Json{{"success", false}, {"user", nullptr}, {"token", nullptr}, {"error", c.error}}))
            << c.username << " / " << c.password;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM sessions"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_logs"), 0);
}

constexpr const char* kPaused = "Too many failed sign-ins. Try again in a minute.";

// The repro: five wrong guesses for one name, then even the right password
// is refused without being checked; other names are not affected.
TEST_F(AuthTest, FiveFailuresPauseTheName) {
    add_user("ravi", "pass word 1");
    add_user("asha", "pass word 1");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("ravi", "guess " + std::to_string(i))["error"], "Invalid password");
    for (const char* password : {"pass word 1", "guess 6"}) {
        Json r = login("ravi", password);
        EXPECT_EQ(r, (Json{{"success", false}, {"user", nullptr}, {"token", nullptr}, {"error", kPaused}}));
    }
    EXPECT_EQ(login("asha", "pass word 1")["success"], true);
    // A name no account has is told apart by its answer already; it is never
    // tracked, so it is never paused either.
    const auto tracked = state->sign_ins.stats().accounts;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(login("nobody", "x")["error"], "User not found");
    EXPECT_EQ(state->sign_ins.stats().accounts, tracked);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sessions WHERE user_id = (SELECT id FROM users WHERE username = 'ravi')"),
              0);
}

// The repro of the lifted pause: a flood of made-up names as large as the
// old cap neither lifts a pause nor clears a count of failures, and an
// account that is not paused still signs in.
TEST_F(AuthTest, AFloodOfUnknownNamesLiftsNoPause) {
    add_user("owner", "pass word 1", "admin");
    add_user("ravi", "pass word 1");
    add_user("asha", "pass word 1");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("owner", "guess")["error"], "Invalid password");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("ravi", "guess")["error"], "Invalid password");
    for (int i = 0; i < 65536; ++i) {
        Reply r = call("auth_login", Json{{"username", "guess" + std::to_string(i)}, {"password", "x"}});
        ASSERT_NE(r.text.find("User not found"), std::string::npos) << r.text;
    }
    EXPECT_EQ(state->sign_ins.stats().accounts, 2u);
    EXPECT_EQ(login("owner", "pass word 1")["error"], kPaused);
    // ravi's four failures still count: the fifth pauses him.
    EXPECT_EQ(login("ravi", "guess")["error"], "Invalid password");
    EXPECT_EQ(login("ravi", "pass word 1")["error"], kPaused);
    EXPECT_EQ(login("asha", "pass word 1")["success"], true);
}

// Resident memory of this process in bytes, from /proc.
std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Unknown names are kept nowhere, however long: 2,000 failed sign-ins
// under names of 256 KiB leave nothing in the throttle, and the process
// within a few MB of where it started. Names are bounded for new accounts
// only: one stored before the bound still signs in.
TEST_F(AuthTest, FailedSignInsUnderHugeNamesKeepNothing) {
    const std::string long_name(64, 'a');
    add_user(long_name, "pass word 1");
    const std::string older(300, 'o');  // stored before names were bounded
    add_user(older, "pass word 1");
    EXPECT_EQ(login(long_name, "guess")["error"], "Invalid password");
    EXPECT_EQ(login(older, "guess")["error"], "Invalid password");
    EXPECT_EQ(login(older, "pass word 1")["user"]["username"], older);
    EXPECT_EQ(login(older + "o", "pass word 1")["error"], "User not found");
    // Characters are code points: 64 Devanagari letters (192 bytes) fit.
    std::string devanagari;
    for (int i = 0; i < 64; ++i) devanagari += "\xe0\xa4\x85";
    add_user(devanagari, "pass word 1");
    EXPECT_EQ(login(devanagari, "guess")["error"], "Invalid password");

    const auto tracked = state->sign_ins.stats().accounts;
    const std::size_t before = resident_bytes();
    for (int i = 0; i < 2000; ++i) {
        std::string name(256 * 1024, 'x');
        name.replace(0, 8, std::to_string(10'000'000 + i));
        Reply r = call("auth_login", Json{{"username", std::move(name)}, {"password", "x"}});
        ASSERT_NE(r.text.find("User not found"), std::string::npos);
    }
    const std::size_t after = resident_bytes();
    EXPECT_EQ(state->sign_ins.stats().accounts, tracked);
    EXPECT_LT(after, before + 8 * 1024 * 1024) << "from " << before << " to " << after;
}

// Heap bytes handed out and not yet freed, as glibc counts them.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

// What failed sign-ins keep grows with the accounts, never with the failures
// or the guesses: 4,000 accounts failing once take at most 256 bytes each
// (a record with its list and index nodes is about 140), and two more
// failures each, with long guesses, take nothing more.
TEST_F(AuthTest, FailedSignInsKeepAFewBytesPerAccount) {
    constexpr int kAccounts = 4000;
    auto name = [](int a) { return fmt::format("clerk{:05}", a); };
    {
        // A stored text that is no bcrypt hash fails at once: no hashing in this test.
        db::Transaction tx(conn());
        for (int a = 0; a < kAccounts; ++a)
            conn().execute("INSERT INTO users (username, password_hash, full_name, role) "
                           "VALUES (?1, 'not a hash', ?1, 'cashier')",
                           name(a));
        tx.commit();
    }
    // The sign-ins' reads find every page of users already in the cache, and
    // their statements prepared, before the count starts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE username >= ''"), kAccounts);
    EXPECT_GT(count("SELECT SUM(length(password_hash) + length(full_name)) FROM users"), 0);
    add_user("warm", "pass word 1");
    EXPECT_EQ(login("warm", "guess")["error"], "Invalid password");
    EXPECT_EQ(login("nobody", "guess")["error"], "User not found");

    auto fail_each = [&](const std::string& guess) {
        for (int a = 0; a < kAccounts; ++a) ASSERT_EQ(login(name(a), guess)["error"], "Invalid password") << name(a);
    };
    const std::size_t before = heap_in_use();
    fail_each("guess");
    const std::size_t once = heap_in_use();
    fail_each(std::string(4096, 'g'));
    fail_each("another guess");
    const std::size_t thrice = heap_in_use();

    EXPECT_EQ(state->sign_ins.stats().accounts, kAccounts + 1u);
    const double per_account = (static_cast<double>(once) - static_cast<double>(before)) / kAccounts;
    EXPECT_GT(per_account, 0.0);
    EXPECT_LE(per_account, 256.0);
    const double per_failure = (static_cast<double>(thrice) - static_cast<double>(once)) / (2.0 * kAccounts);
    EXPECT_LE(per_failure, 1.0) << "from " << once << " to " << thrice;
}

// The window and the pause, on a clock the test sets.
TEST(SignInThrottle, WindowPauseAndRecovery) {
    using Clock = db::SignInThrottle::Clock;
    using Result = db::SignInThrottle::Result;
    using std::chrono::seconds;
    const Clock::time_point t0{};
    constexpr db::SignInThrottle::Account ravi = 7, asha = 8;
    auto fail_at = [](db::SignInThrottle& t, db::SignInThrottle::Account who, Clock::time_point when) {
        if (!t.begin(who, when)) return false;
        t.finish(who, Result::failed, when);
        return true;
    };
    {
        SCOPED_TRACE("five failures within 60 s pause the account for 60 s");
        db::SignInThrottle t;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(fail_at(t, ravi, t0 + seconds(10 * i)));
        const auto fifth = t0 + seconds(40);
        EXPECT_FALSE(t.begin(ravi, fifth + seconds(59)));
        EXPECT_TRUE(t.begin(asha, fifth + seconds(1)));
        // After the pause a right password works, and the count starts again.
        ASSERT_TRUE(t.begin(ravi, fifth + seconds(60)));
        t.finish(ravi, Result::succeeded, fifth + seconds(60));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(fail_at(t, ravi, fifth + seconds(61 + i)));
        EXPECT_TRUE(t.begin(ravi, fifth + seconds(65)));
    }
    {
        SCOPED_TRACE("failures spread over more than 60 s never add up to five");
        db::SignInThrottle t;
        for (int i = 0; i < 12; ++i) EXPECT_TRUE(fail_at(t, ravi, t0 + seconds(16 * i)));
    }
    {
        SCOPED_TRACE("a success forgets the failures before it");
        db::SignInThrottle t;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(fail_at(t, ravi, t0 + seconds(i)));
        ASSERT_TRUE(t.begin(ravi, t0 + seconds(5)));
        t.finish(ravi, Result::succeeded, t0 + seconds(5));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(fail_at(t, ravi, t0 + seconds(6 + i)));
    }
    {
        SCOPED_TRACE("attempts still running count: a burst gets five tries, not more");
        db::SignInThrottle t;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(t.begin(ravi, t0));
        EXPECT_FALSE(t.begin(ravi, t0));
        t.finish(ravi, Result::other, t0);
        EXPECT_TRUE(t.begin(ravi, t0));
    }
}

// One attempt looks at the same few records whether 100 or 50,000 accounts
// are tracked, and accounts with nothing left to remember are cleared.
TEST(SignInThrottle, UpkeepCostsTheSameWorkPerAttempt) {
    using Clock = db::SignInThrottle::Clock;
    using Result = db::SignInThrottle::Result;
    using std::chrono::seconds;
    const Clock::time_point t0{};
    auto fail = [](db::SignInThrottle& t, db::SignInThrottle::Account who, Clock::time_point when) {
        if (!t.begin(who, when)) return false;
        t.finish(who, Result::failed, when);
        return true;
    };
    auto cost_of_one_attempt = [&](std::size_t accounts) {
        db::SignInThrottle t;
        for (std::size_t i = 0; i < accounts; ++i) fail(t, static_cast<db::SignInThrottle::Account>(i), t0);
        EXPECT_EQ(t.stats().accounts, accounts);
        const auto before = t.stats().visited;
        EXPECT_TRUE(fail(t, -1, t0 + seconds(1)));
        return t.stats().visited - before;
    };
    {
        SCOPED_TRACE("the cost of one attempt, counted");
        const auto small = cost_of_one_attempt(100);
        const auto large = cost_of_one_attempt(50000);
        EXPECT_EQ(small, large);
        EXPECT_LE(large, 4u);
    }
    {
        SCOPED_TRACE("accounts with nothing left to remember are cleared as attempts go on; a pause stays");
        db::SignInThrottle t;
        for (int i = 2; i < 1000; ++i) fail(t, i, t0);
        for (int i = 0; i < 5; ++i) fail(t, 1, t0 + seconds(30));
        for (int i = 0; i < 500; ++i) fail(t, 2000 + i, t0 + seconds(61));
        EXPECT_EQ(t.stats().accounts, 501u);
        EXPECT_FALSE(t.begin(1, t0 + seconds(61)));
    }
}

TEST_F(AuthTest, ASecondSignInEndsTheFirstSession) {
    add_user("meena", "password!");
    add_user("other", "password!");
    std::string other = login_token("other", "password!");
    std::string first = login_token("meena", "password!");
    std::string second = login_token("meena", "password!");
    EXPECT_NE(first, second);
    EXPECT_EQ(session(first), Json());
    EXPECT_EQ(session(second)["token"], second);
    EXPECT_TRUE(session(other)["success"].get<bool>()) << "another user's session stays open";
    EXPECT_EQ(count("SELECT COUNT(*) FROM activity_logs"), 3);
}

TEST_F(AuthTest, SessionsStopRestoringWhenExpiredOrTheirUserIsDeactivated) {
    auto a = add_user("a", "password1");
    add_user("b", "password1");
    std::string ta = login_token("a", "password1");
    std::string tb = login_token("b", "password1");

    conn().execute("UPDATE sessions SET expires_at = datetime('now', '-1 second') WHERE token = ?1", tb);
    EXPECT_EQ(session(tb), Json());
    conn().execute("UPDATE sessions SET expires_at = datetime('now', '+1 minute') WHERE token = ?1", tb);
    EXPECT_FALSE(session(tb).is_null());

    conn().execute("UPDATE users SET is_active = 0 WHERE id = ?1", a);
    EXPECT_EQ(session(ta), Json());
    EXPECT_EQ(count("SELECT is_active FROM sessions WHERE user_id = 1"), 1) << "the row itself stays active";

    EXPECT_EQ(session("not-a-token"), Json());
    EXPECT_EQ(session(""), Json());
}

TEST_F(AuthTest, LogoutEndsOnlyTheCallersSession) {
    add_user("a", "password1");
    add_user("b", "password1");
    std::string ta = login_token("a", "password1");
    std::string tb = login_token("b", "password1");
    EXPECT_EQ(err("auth_logout"), "Not signed in");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sessions WHERE is_active = 1"), 2);

    session_token = ta;
    EXPECT_EQ(ok("auth_logout"), Json());
    EXPECT_EQ(session(ta), Json());
    EXPECT_EQ(session(tb)["token"], tb);
    EXPECT_EQ(err("auth_logout"), "Not signed in") << "an ended session signs nobody out";
    EXPECT_EQ(session(tb)["token"], tb);
}

TEST_F(AuthTest, PasswordsSharingTheirFirst72BytesAreInterchangeable) {
    const std::string head(72, 'k');
    add_user("long", head + "first tail");
    EXPECT_TRUE(login("long", head + "second tail")["success"].get<bool>());
    EXPECT_EQ(login("long", head.substr(1))["error"], "Invalid password");
}

TEST_F(AuthTest, AFailedSessionWriteStoresNothingOfTheSignIn) {
    add_user("zed", "password1");
    std::string before = login_token("zed", "password1");
    conn().exec("CREATE TRIGGER no_log BEFORE INSERT ON activity_logs BEGIN SELECT RAISE(ABORT, 'log is full'); END");
    EXPECT_EQ(login("zed", "password1"),
              (Json{{"success", false}, {"user", nullptr}, {"token", nullptr}, {"error", "log is full"}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM sessions"), 1);
    EXPECT_EQ(session(before)["token"], before) << "the earlier session was not ended";
}

}  // namespace
}  // namespace corvello::testing
