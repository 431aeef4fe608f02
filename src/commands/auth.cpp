// Sign-in and sessions: bcrypt-checked credentials, one open session per user,
// random tokens that restore a sign-in for 24 hours.
#include "commands/passwords.hpp"
#include "dispatch/registry.hpp"

#include <uuid/uuid.h>

#include <array>
#include <ctime>

namespace corvello::commands {

namespace {

struct SessionUser {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::string role;
    bool is_active = false;
};
FIELDS(SessionUser, id, username, full_name, role, is_active)

struct LoginResponse {
    bool success = false;
    std::optional<SessionUser> user;
    std::optional<std::string> token;
    std::optional<std::string> error;
};
FIELDS(LoginResponse, success, user, token, error)


constexpr std::time_t kSessionSeconds = 86'400;

struct UserRow {
    std::int64_t id = 0;
    std::string username;
    std::string password_hash;
    std::string full_name;
    std::string role;
    bool is_active = false;
};
FIELDS(UserRow, id, username, password_hash, full_name, role, is_active)

LoginResponse refused(std::string error) { return {false, std::nullopt, std::nullopt, std::move(error)}; }

std::string new_token() {
    uuid_t id;
    uuid_generate_random(id);
    std::array<char, 37> text{};
    uuid_unparse_lower(id, text.data());
    return std::string(text.data());
}

// UTC, in the same text form as SQLite's datetime('now'), so the two compare
// as text.
std::string utc_text(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::array<char, 32> buf{};
    std::strftime(buf.data(), buf.size(), "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buf.data());
}

std::optional<UserRow> find_active_user(db::Connection& conn, const std::string& username) {
    return db::query_one_or_none<UserRow>(conn,
                                          "SELECT id, username, password_hash, full_name, role, is_active FROM users "
                                          "WHERE username = ?1 AND is_active = 1",
                                          username);
}

// Ends the user's earlier sessions and opens a new one; nothing stays when a
// write fails.
void open_session(db::Connection& conn, std::int64_t user_id, const std::string& token) {
    db::Transaction tx(conn);
    conn.execute("UPDATE sessions SET is_active = 0 WHERE user_id = ?1", user_id);
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, ?3)", user_id, token,
                 utc_text(std::time(nullptr) + kSessionSeconds));
    conn.execute("INSERT INTO activity_logs (user_id, action, entity_type, entity_id) VALUES (?1, ?2, ?3, ?4)",
                 user_id, "login", "user", user_id);
    tx.commit();
}

constexpr const char* kTooManyFailures = "Too many failed sign-ins. Try again in a minute.";

struct Attempt {
    LoginResponse response;
    db::SignInThrottle::Result result = db::SignInThrottle::Result::other;
};

// The password is checked outside the lock, so a slow bcrypt holds up no
// other call. The session opens only if the account still holds the hash
// that was checked.
Attempt try_sign_in(DbState& state, const UserRow& row, const std::string& password) {
    using Result = db::SignInThrottle::Result;
    auto matches = verify_password(password, row.password_hash);
    if (!matches || !*matches) return {refused("Invalid password"), Result::failed};

    std::string token = new_token();
    auto db = db::lock(state);
    auto current = find_active_user(db.conn(), row.username);
    if (!current || current->id != row.id || current->password_hash != row.password_hash)
        return {refused("Invalid password"), Result::failed};
    try {
        open_session(db.conn(), current->id, token);
    } catch (const db::DbError& e) {
        return {refused(e.what())};
    }
    SessionUser user{current->id, current->username, current->full_name, current->role, current->is_active};
    return {{true, std::move(user), std::move(token), std::nullopt}, Result::succeeded};
}

// A name no active account has is answered at once and kept nowhere: the
// throttle tracks accounts, not names. The name is looked up whatever its
// length: the bound holds for names made since, and an account stored before
// it still signs in. A paused account is refused without looking at the
// password.
LoginResponse auth_login(DbState& state, const std::string& username, const std::string& password) {
    std::optional<UserRow> row;
    {
        auto db = db::lock(state);
        row = find_active_user(db.conn(), username);
    }
    if (!row) return refused("User not found");

    using Clock = db::SignInThrottle::Clock;
    if (!state.sign_ins.begin(row->id, Clock::now())) return refused(kTooManyFailures);
    Attempt attempt;
    try {
        attempt = try_sign_in(state, *row, password);
    } catch (...) {
        state.sign_ins.finish(row->id, db::SignInThrottle::Result::other, Clock::now());
        throw;
    }
    state.sign_ins.finish(row->id, attempt.result, Clock::now());
    return std::move(attempt.response);
}

std::optional<LoginResponse> auth_get_session(DbState& state, const std::string& token) {
    auto db = db::lock(state);
    try {
        auto user = db::query_one<SessionUser>(
            db.conn(),
            "SELECT u.id, u.username, u.full_name, u.role, u.is_active FROM sessions s "
            "JOIN users u ON u.id = s.user_id "
            "WHERE s.token = ?1 AND s.is_active = 1 AND s.expires_at > datetime('now') AND u.is_active = 1",
            token);
        if (!user) return std::nullopt;
        return LoginResponse{true, std::move(*user), token, std::nullopt};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Ends the caller's own session; others stay signed in.
void auth_logout(DbState& state, const Caller& caller) {
    auto db = db::lock(state);
    try {
        db->execute("UPDATE sessions SET is_active = 0 WHERE token = ?1", caller.token);
    } catch (const db::DbError&) {
    }
}

}  // namespace

void register_auth(Registry& r) {
    r.add("auth_login", Access::anyone, auth_login, "username", "password");
    r.add("auth_get_session", Access::anyone, auth_get_session, "token");
    r.add("auth_logout", Access::signed_in, auth_logout);
}

}  // namespace corvello::commands
