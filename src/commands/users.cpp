// Staff accounts: listing, adding, changing and deactivating. Accounts are
// never deleted; deactivation bars the sign-in.
#include "commands/kept_bills.hpp"
#include "commands/passwords.hpp"
#include "commands/sessions.hpp"
#include "commands/usernames.hpp"
#include "dispatch/registry.hpp"

#include <ctime>

namespace corvello::commands {

namespace {

struct CreateUser {
    std::string username;
    std::string password;
    std::string full_name;
    std::string role;
};
FIELDS(CreateUser, username, password, full_name, role)

struct User {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::string role;
    bool is_active = false;
    std::string created_at;
};
FIELDS(User, id, username, full_name, role, is_active, created_at)

constexpr const char* kLastAdmin = "The last active administrator cannot be deactivated or demoted.";

// Whether the account is an active administrator with no other active
// administrator beside it: taking its role or its access away would lock
// everyone out of user management and settings.
bool is_last_active_admin(db::Connection& conn, std::int64_t id) {
    auto self = db::query_value<std::int64_t>(
        conn, "SELECT COUNT(*) FROM users WHERE id = ?1 AND role = 'admin' AND is_active = 1", id);
    if (!self || *self == 0) return false;
    auto others = db::query_value<std::int64_t>(
        conn, "SELECT COUNT(*) FROM users WHERE id <> ?1 AND role = 'admin' AND is_active = 1", id);
    return others && *others == 0;
}

// A user who can no longer sign in (deactivated, or given a new password by
// someone else) would leave their counter bill where nobody reaches it: it
// becomes a held bill named for them and the local time, in the caller's
// transaction.
void hold_counter_bill_of(db::Connection& conn, std::int64_t id) {
    const auto name = db::query_value<std::string>(conn, "SELECT full_name FROM users WHERE id = ?1", id);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char minute[8];
    std::strftime(minute, sizeof minute, "%H:%M", &local);
    kept_bills::hold_counter(conn, id, name.value_or("") + "'s bill, " + minute);
}

std::vector<User> users_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<User>(
        db.conn(), "SELECT id, username, full_name, role, is_active, created_at FROM users ORDER BY id");
}

Outcome<std::int64_t> users_create(DbState& state, const CreateUser& data) {
    if (auto refused = username_rule_refusal(data.username)) return fail(*refused);
    if (auto refused = password_rule_refusal(data.password)) return fail(*refused);
    auto db = db::lock(state);
    auto hash = hash_password(data.password);
    if (!hash) return fail(hash.error());
    db->execute("INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, ?2, ?3, ?4)",
                data.username, *hash, data.full_name, data.role);
    return db->last_insert_rowid();
}

// A wrong current password or a password under the rule changes nothing;
// otherwise every given field is written in one transaction, and a refused
// write (a role outside the three, say) fails the whole call with the
// engine's text. A new password or a deactivation ends the user's sessions.
// Another user's account, a role or the active flag are an administrator's
// to change; a user changing their own password proves the current one.
std::optional<std::string> update_refusal(const Caller& caller, std::int64_t id, bool changes_access,
                                          bool changes_password, bool gives_current) {
    const bool own = caller.user_id == id;
    if ((!own || changes_access) && !caller.is_admin()) return std::string(kNotAllowed);
    if (own && changes_password && !gives_current) return std::string("Invalid password");
    return std::nullopt;
}

Outcome<void> users_update(DbState& state, const Caller& caller, std::int64_t id,
                           const std::optional<std::string>& full_name, const std::optional<std::string>& role,
                           const std::optional<std::string>& password,
                           const std::optional<std::string>& current_password, std::optional<bool> is_active) {
    if (auto refused = update_refusal(caller, id, role || is_active, password.has_value(),
                                      current_password.has_value()))
        return fail(*refused);
    if (password)
        if (auto refused = password_rule_refusal(*password)) return fail(*refused);
    auto db = db::lock(state);
    if (password && current_password) {
        auto stored = db::query_value<std::string>(db.conn(), "SELECT password_hash FROM users WHERE id = ?1", id);
        if (!stored) return fail("Invalid password");
        auto matches = verify_password(*current_password, *stored);
        if (!matches || !*matches) return fail("Invalid password");
    }

    std::optional<std::string> new_hash;
    if (password) {
        auto hash = hash_password(*password);
        if (!hash) return fail(hash.error());
        new_hash = std::move(*hash);
    }

    const bool takes_admin_away = (role && *role != "admin") || (is_active && !*is_active);
    if (takes_admin_away && is_last_active_admin(db.conn(), id)) return fail(kLastAdmin);

    db::Transaction tx(db.conn());
    if (full_name)
        db->execute("UPDATE users SET full_name = ?1, updated_at = datetime('now') WHERE id = ?2", *full_name, id);
    if (role) db->execute("UPDATE users SET role = ?1, updated_at = datetime('now') WHERE id = ?2", *role, id);
    if (new_hash) {
        db->execute("UPDATE users SET password_hash = ?1, updated_at = datetime('now') WHERE id = ?2", *new_hash, id);
        // Your own change keeps the session that made it.
        end_sessions(db.conn(), id, caller.user_id == id ? caller.token : std::string());
    }
    if (is_active) {
        db->execute("UPDATE users SET is_active = ?1, updated_at = datetime('now') WHERE id = ?2",
                    std::int64_t{*is_active ? 1 : 0}, id);
        if (!*is_active) end_sessions(db.conn(), id);
    }
    if ((new_hash && caller.user_id != id) || (is_active && !*is_active)) hold_counter_bill_of(db.conn(), id);
    tx.commit();
    return {};
}

Outcome<void> users_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    if (is_last_active_admin(db.conn(), id)) return fail(kLastAdmin);
    db::Transaction tx(db.conn());
    db->execute("UPDATE users SET is_active = 0 WHERE id = ?1", id);
    end_sessions(db.conn(), id);
    hold_counter_bill_of(db.conn(), id);
    tx.commit();
    return {};
}

}  // namespace

void register_users(Registry& r) {
    r.add("users_get_all", Access::manager, users_get_all);
    r.add("users_create", Access::admin, users_create, "data");
    r.add("users_update", Access::signed_in, users_update, "id", "fullName", "role", "password", "currentPassword", "isActive");
    r.add("users_delete", Access::admin, users_delete, "id");
}

}  // namespace corvello::commands
