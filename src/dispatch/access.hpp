#pragma once
// Who may call what. Every command declares one level beside its
// registration; the dispatcher resolves the call's session token to its user
// and checks the level before it reads any argument. Commands that take an
// acting user's id (a sale's user_id, a chat's sender_id...) take the Caller
// as their second parameter and compare with acting_user_refusal.
//
// Contract:
// - resolve_caller and refusal read the database: call them under the
//   DbState lock (the dispatcher does; an operation that takes the Caller
//   already holds it when it checks a per-key level).
// - A refusal is one short sentence and nothing has been changed:
//   kNotSignedIn for no, an unknown or an expired session (or an inactive
//   user), kNotAllowed for a role below the level or a foreign user id.
#include "db/sqlite.hpp"
#include "db/state.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvello {

enum class Access {
    anyone,     // also before sign-in
    first_run,  // anyone until setup is closed (setup_closed), then an admin
    signed_in,  // any role
    manager,    // admin or manager
    admin,
};

std::string_view access_name(Access level);

inline constexpr const char* kNotSignedIn = "Not signed in";
inline constexpr const char* kNotAllowed = "Not allowed";

// The signed-in user behind a call; user_id 0 when nobody is.
struct Caller {
    std::int64_t user_id = 0;
    std::string role;
    std::string token;
    bool signed_in() const { return user_id != 0; }
    bool is_admin() const { return role == "admin"; }
};

// The session's active user, or an empty Caller (never throws).
Caller resolve_caller(db::Connection& conn, const std::optional<std::string>& token);

// The same on the main connection (under its lock), answered from `kept`
// while the connection's data version has not moved since the session was
// read and the session has not expired. Only sessions found are kept.
Caller resolve_caller(db::Connection& conn, db::ResolvedSessions& kept, const std::optional<std::string>& token);

// Whether setup counts as done: `setup_completed` is "true", or an active
// administrator exists (an administrator setting it back to "false" does not
// reopen the wizard's account step to anyone signed out). Unreadable
// settings count as done.
bool setup_closed(db::Connection& conn);

// nullopt when the caller meets the level, else the refusal text.
std::optional<std::string> refusal(db::Connection& conn, const Caller& caller, Access level);

// For an argument that names the acting user: nullopt when it is the
// caller (or absent), kNotAllowed otherwise.
std::optional<std::string> acting_user_refusal(const Caller& caller, std::optional<std::int64_t> user_id);

}  // namespace corvello
