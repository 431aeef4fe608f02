#include "dispatch/access.hpp"

namespace corvello {

std::string_view access_name(Access level) {
    switch (level) {
        case Access::anyone: return "anyone";
        case Access::first_run: return "first run";
        case Access::signed_in: return "signed in";
        case Access::manager: return "manager";
        case Access::admin: return "admin";
    }
    return "admin";
}

Caller resolve_caller(db::Connection& conn, const std::optional<std::string>& token) {
    if (!token || token->empty()) return {};
    try {
        auto stmt = conn.prepare(
            "SELECT u.id, u.role FROM sessions s JOIN users u ON u.id = s.user_id "
            "WHERE s.token = ?1 AND s.is_active = 1 AND s.expires_at > datetime('now') AND u.is_active = 1");
        stmt.bind(1, *token);
        if (!stmt.step()) return {};
        return Caller{stmt.get<std::int64_t>(0), stmt.get<std::string>(1), *token};
    } catch (const std::exception&) {
        return {};
    }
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
    if (user_id && *user_id != caller.user_id) return kNotAllowed;
    return std::nullopt;
}

}  // namespace corvello
