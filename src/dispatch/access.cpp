/*
 * Turns a session token into the user behind it and weighs that user's role against an access
 * level. The lookup joins the token to an active session and an active user; the overload with
 * `kept` tries the in-memory table first and queries only on a miss. The resulting Caller goes to
 * refusal or acting_user_refusal, which answer with nullopt or a fixed text. A query that fails
 * ends on the strict side: no caller, or setup counted as closed.
 */
#include "dispatch/access.hpp"

#include <ctime>

namespace corvello {

std::string_view access_name(Access level) {
    switch (level) {
        case Access::anyone: return "anyone";
        case Access::first_run: return "first run";
        case Access::signed_in: return "signed in";
        case Access::manager: return "manager";
        case Access::admin: return "admin";
    }
    // Reached only by a value outside the enum, which is named as the strictest level.
    return "admin";
}

namespace {

struct Found {
    Caller caller;
    std::string expires_at;
};

std::optional<Found> read_session(db::Connection& conn, const std::string& token) {
    try {
        auto stmt = conn.prepare(
            "SELECT u.id, u.role, s.expires_at FROM sessions s JOIN users u ON u.id = s.user_id "
            "WHERE s.token = ?1 AND s.is_active = 1 AND s.expires_at > datetime('now') AND u.is_active = 1");
        stmt.bind(1, token);
        if (!stmt.step()) return std::nullopt;
        return Found{Caller{stmt.get<std::int64_t>(0), stmt.get<std::string>(1), token}, stmt.get<std::string>(2)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// datetime('now') as SQLite writes it, formatted once a second per thread.
const std::string& utc_now_text() {
    // -1 differs from the current time, so the first call on each thread formats the text.
    thread_local std::time_t second = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
        text = buf;
        second = now;
    }
    return text;
}

}  // namespace

Caller resolve_caller(db::Connection& conn, const std::optional<std::string>& token) {
    if (!token || token->empty()) return {};
    auto found = read_session(conn, *token);
    return found ? std::move(found->caller) : Caller{};
}

Caller resolve_caller(db::Connection& conn, db::ResolvedSessions& kept, const std::optional<std::string>& token) {
    if (!token || token->empty()) return {};
    const std::uint64_t version = conn.data_version();
    // One moved version empties the whole table, since it doesn't tell which session or user
    // changed.
    if (version != kept.version) {
        kept.by_token.clear();
        kept.version = version;
    }
    if (version != 0) {
        auto it = kept.by_token.find(*token);
        if (it != kept.by_token.end()) {
            // Both texts have the same fixed-width form, so byte order is time order: "09:59:59"
            // sorts before "10:00:00". Strictly greater, as in the statement: a session ending
            // this very second is over.
            if (it->second.expires_at > utc_now_text()) return Caller{it->second.user_id, it->second.role, *token};
            kept.by_token.erase(it);
        }
    }
    auto found = read_session(conn, *token);
    if (!found) return {};
    // Asked again because a commit may land while the row is being read; filing that row under the
    // earlier version could keep a stale role. The role is copied here, not moved, because the
    // caller is still returned below.
    if (version != 0 && conn.data_version() == version)
        kept.by_token[*token] = {found->caller.user_id, found->caller.role, std::move(found->expires_at)};
    return std::move(found->caller);
}

bool setup_closed(db::Connection& conn) {
    try {
        auto stmt = conn.prepare(
            "SELECT COALESCE((SELECT value FROM settings WHERE key = 'setup_completed'), '') = 'true' "
            "OR EXISTS (SELECT 1 FROM users WHERE role = 'admin' AND is_active = 1)");
        return stmt.step() && stmt.get<std::int64_t>(0) != 0;
    } catch (const std::exception&) {
        // Unreadable settings: treat setup as done, so nobody is let in unchecked.
        return true;
    }
}

std::optional<std::string> refusal(db::Connection& conn, const Caller& caller, Access level) {
    switch (level) {
        case Access::anyone: return std::nullopt;
        case Access::first_run:
            if (!setup_closed(conn)) return std::nullopt;
            // Goes one level deep at most: the admin case never calls back.
            return refusal(conn, caller, Access::admin);
        case Access::signed_in:
            if (!caller.signed_in()) return kNotSignedIn;
            return std::nullopt;
        case Access::manager:
            if (!caller.signed_in()) return kNotSignedIn;
            if (caller.role != "admin" && caller.role != "manager") return kNotAllowed;
            return std::nullopt;
        case Access::admin:
            if (!caller.signed_in()) return kNotSignedIn;
            if (!caller.is_admin()) return kNotAllowed;
            return std::nullopt;
    }
    return kNotAllowed;
}

std::optional<std::string> acting_user_refusal(const Caller& caller, std::optional<std::int64_t> user_id) {
    if (!caller.signed_in()) return kNotSignedIn;
    // An absent id passes, so the command must then use the caller's own.
    if (user_id && *user_id != caller.user_id) return kNotAllowed;
    return std::nullopt;
}

}  // namespace corvello
