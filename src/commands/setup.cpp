// First-run setup: the business's identity, the first administrator, and the
// optional sample data.
#include "commands/passwords.hpp"
#include "commands/sessions.hpp"
#include "commands/text.hpp"
#include "commands/usernames.hpp"
#include "db/log.hpp"
#include "db/sample_data.hpp"
#include "dispatch/registry.hpp"

#include <array>
#include <utility>

namespace corvello::commands {

namespace {

// Handles the commands of the first start: asking whether an active account exists, storing the
// business details, and loading the sample catalogue. Provisioning takes the database lock, then
// writes the settings and, when one is given, the administrator inside a single transaction that
// commits last. The helpers that write settings and accounts open no transaction and rely on the
// one their caller holds.
struct BusinessDetails {
    std::string business_name;
    std::optional<std::string> business_email;
    std::optional<std::string> business_phone;
    std::optional<std::string> business_address;
    std::optional<std::string> business_gstin;
    std::optional<std::string> business_state_code;
    std::optional<std::string> business_mode;
};
FIELDS(BusinessDetails, business_name, business_email, business_phone, business_address, business_gstin,
       business_state_code, business_mode)

struct AdminAccount {
    std::string username;
    std::string full_name;
    std::string password;
};
FIELDS(AdminAccount, username, full_name, password)


constexpr const char* kBusy = "Database is busy";

// Takes the trimmed name separately because the copy in the details is still as typed. Absent
// optional fields are stored as empty text, so a repeated run clears what an earlier one had
// filled in; only the mode falls back to "retail".
void write_business_settings(db::Connection& conn, const std::string& name, const BusinessDetails& b) {
    const std::string gstin = b.business_gstin.value_or("");
    // Keep the size equal to the number of rows: a larger size would compile and leave entries
    // with a null key.
    const std::array<std::pair<const char*, std::string>, 8> rows{{
        {"business_name", name},
        {"business_email", b.business_email.value_or("")},
        {"business_phone", b.business_phone.value_or("")},
        {"business_address", b.business_address.value_or("")},
        {"business_gstin", gstin},
        {"business_state_code", b.business_state_code.value_or("")},
        {"business_mode", b.business_mode.value_or("retail")},
        {"gst_enabled", trim_text(gstin).empty() ? "false" : "true"},
    }};
    // One statement serves every row, and it must be reset before each new binding because SQLite
    // refuses to bind to a statement that is still mid-run.
    auto st = conn.prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
    for (const auto& [key, value] : rows) {
        st.reset();
        st.bind_all(key, value);
        st.run();
    }
}

// Creates the administrator, or turns the account of that sign-in name into an
// active administrator with the new password.
Outcome<void> write_admin(db::Connection& conn, const AdminAccount& admin) {
    // Once set up (or once an active administrator exists, whatever the
    // setting says), accounts belong to user management: the wizard runs
    // signed out, so anyone could otherwise reset an administrator here.
    if (setup_closed(conn)) return fail("Setup is already complete. Accounts are managed on the Users page.");

    // Trimming comes before the length rule, so 64 letters followed by a space still pass. The
    // password is checked and hashed exactly as typed.
    const std::string username = trim_text(admin.username);
    if (username.empty()) return fail("A sign-in name is required");
    if (auto refused = username_rule_refusal(username)) return fail(*refused);
    if (auto refused = password_rule_refusal(admin.password)) return fail(*refused);

    std::int64_t existing = 0;
    try {
        existing = db::query_value<std::int64_t>(conn, "SELECT COUNT(*) FROM users WHERE username = ?1", username)
                       .value_or(0);
    } catch (const db::ColumnError&) {
    }

    // Hashing can fail, so it happens before the users table is touched.
    auto hash = hash_password(admin.password);
    if (!hash) return fail(hash.error());

    std::string full_name = trim_text(admin.full_name);
    if (full_name.empty()) full_name = username;

    if (existing > 0) {
        conn.execute(
            "UPDATE users SET password_hash = ?1, full_name = ?2, role = 'admin', is_active = 1, "
            "updated_at = datetime('now') WHERE username = ?3",
            *hash, full_name, username);
        // Sessions opened under the old password must not outlive it; they are ended by id, hence
        // the lookup.
        if (auto id = db::query_value<std::int64_t>(conn, "SELECT id FROM users WHERE username = ?1", username))
            end_sessions(conn, *id);
    } else {
        conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, ?2, ?3, 'admin')",
                     username, *hash, full_name);
    }
    return {};
}

// Counts active accounts only, so a database holding nothing but deactivated users answers false.
// A poisoned lock or a failed query also answers false, which a caller cannot tell from an empty
// table.
bool setup_has_users(DbState& state) {
    auto db = db::lock(state);
    if (db.poisoned()) return false;
    try {
        return db::query_value<std::int64_t>(db.conn(), "SELECT COUNT(*) FROM users WHERE is_active = 1").value_or(0) >
               0;
    } catch (const std::exception&) {
        return false;
    }
}

// All or nothing: a refused account leaves the settings as they were too.
Outcome<void> setup_provision(DbState& state, const BusinessDetails& business,
                              const std::optional<AdminAccount>& admin) {
    auto db = db::lock(state);
    if (db.poisoned()) return fail(kBusy);

    const std::string name = trim_text(business.business_name);
    if (name.empty()) return fail("Business name is required");

    db::Transaction tx(db.conn());
    write_business_settings(db.conn(), name, business);
    if (admin) {
        // Returning here skips the commit, so the settings written just above are rolled back when
        // the transaction object goes out of scope.
        if (auto written = write_admin(db.conn(), *admin); !written) return written;
    }
    tx.commit();

    log_target("app_lib::commands::setup").info("Business provisioned locally");
    return {};
}

Outcome<void> setup_load_sample_data(DbState& state) {
    auto db = db::lock(state);
    if (db.poisoned()) return fail(kBusy);
    return db::load_sample_catalogue(db.conn());
}

}  // namespace

void register_setup(Registry& r) {
    r.add("setup_has_users", Access::anyone, setup_has_users);
    // The argument names stand in the order of the handler's parameters after the state.
    r.add("setup_provision", Access::first_run, setup_provision, "business", "admin");
    r.add("setup_load_sample_data", Access::first_run, setup_load_sample_data);
}

}  // namespace corvello::commands
