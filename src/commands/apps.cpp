// The catalogue of outside services an administrator can mark as connected.
// Marking records a flag and a time; nothing contacts the service.
#include "dispatch/registry.hpp"

#include <array>

namespace corvello::commands {

namespace {

// One row of app_integrations as it is sent to the screen. The SELECT in apps_get_all lists its
// columns in the order of the FIELDS list below, so a new field has to be added in both places.
struct AppIntegration {
    std::string id;
    std::string name;
    std::string description;
    std::string icon;
    std::string category;
    bool is_connected = false;
    // Empty while the service is not connected: disconnecting clears the time together with the
    // flag, and a freshly seeded row has none.
    std::optional<std::string> connected_at;
};
FIELDS(AppIntegration, id, name, description, icon, category, is_connected, connected_at)

struct CatalogueEntry {
    // The lasting key of a service. Renaming an id here would seed a second row and leave the old
    // one listed, since nothing in this code deletes rows.
    const char* id;
    const char* name;
    const char* category;
    const char* description;
};

// The size has to match the rows: an extra row does not compile, while a missing one would leave
// an entry of null pointers for seed_catalogue to bind.
constexpr std::array<CatalogueEntry, 15> kCatalogue{{
    {"payu", "PayU", "payment", "Integrate PayU for seamless online payment processing."},
    {"razorpay", "Razorpay", "payment", "Accept online payments with Razorpay payment gateway integration."},
    {"stripe", "Stripe", "payment", "Global payment processing with Stripe integration."},
    {"phonepe", "PhonePe Business", "payment", "Accept UPI payments through PhonePe Business."},
    {"tally", "Tally", "accounting", "Sync your accounting data with Tally ERP."},
    {"zoho-books", "Zoho Books", "accounting", "Integrate with Zoho Books for complete accounting management."},
    {"quickbooks", "QuickBooks", "accounting", "Connect with QuickBooks for automated bookkeeping."},
    {"delhivery", "Delhivery", "shipping", "Ship orders seamlessly with Delhivery logistics."},
    {"shiprocket", "Shiprocket", "shipping", "Multi-carrier shipping solution with Shiprocket."},
    {"bluedart", "Blue Dart", "shipping", "Express delivery integration with Blue Dart."},
    {"whatsapp", "WhatsApp Business", "communication", "Send order updates and invoices via WhatsApp Business API."},
    {"sms-gateway", "SMS Gateway", "communication", "Send SMS notifications and OTPs to customers."},
    {"email-smtp", "Email (SMTP)", "communication", "Configure SMTP for sending transactional emails."},
    {"google-analytics", "Google Analytics", "analytics",
     "Track user behavior and sales analytics with Google Analytics."},
    {"mixpanel", "Mixpanel", "analytics", "Advanced product analytics and user tracking with Mixpanel."},
}};

// Written on every listing so the catalogue appears on first use; rows that
// exist keep their texts and connection state.
void seed_catalogue(db::Connection& conn) {
    // Each entry has its own try block, so a failed insert skips that entry and the remaining ones
    // are still attempted.
    for (const auto& e : kCatalogue) {
        try {
            // An entry has no icon of its own, so its category is bound twice: "payu" is stored
            // with icon "payment" and category "payment".
            conn.execute(
                "INSERT OR IGNORE INTO app_integrations (id, name, description, icon, category, is_connected) "
                "VALUES (?1, ?2, ?3, ?4, ?5, 0)",
                e.id, e.name, e.description, e.category, e.category);
        } catch (const db::DbError&) {
        }
    }
}

std::vector<AppIntegration> apps_get_all(DbState& state) {
    auto db = db::lock(state);
    // Seeding comes before the SELECT and under the same lock, so even the first listing on an
    // empty table shows the catalogue.
    seed_catalogue(db.conn());
    return db::query_list_or_empty<AppIntegration>(
        db.conn(),
        "SELECT id, name, COALESCE(description, ''), COALESCE(icon, ''), COALESCE(category, ''), "
        "is_connected, connected_at FROM app_integrations ORDER BY category, name");
}

// Shared by connect and disconnect. It does not seed, so the row must already be in the table, and
// unlike seeding it lets a database error reach the caller.
Outcome<void> set_connected(DbState& state, const std::string& id, bool connected) {
    auto db = db::lock(state);
    const auto changed =
        connected ? db->execute("UPDATE app_integrations SET is_connected = 1, connected_at = datetime('now') "
                                "WHERE id = ?1",
                                id)
                  : db->execute("UPDATE app_integrations SET is_connected = 0, connected_at = NULL WHERE id = ?1", id);
    // SQLite counts the rows the WHERE clause matches, even if their values stay the same.
    // Disconnecting a service twice therefore succeeds, and zero means that no row has this id.
    if (changed == 0) return fail("Unknown integration '" + id + "'");
    return {};
}

Outcome<void> apps_connect(DbState& state, const std::string& id) { return set_connected(state, id, true); }

Outcome<void> apps_disconnect(DbState& state, const std::string& id) { return set_connected(state, id, false); }

}  // namespace

// The trailing strings name the handler's parameters after the state, in order.
void register_apps(Registry& r) {
    r.add("apps_get_all", Access::admin, apps_get_all);
    r.add("apps_connect", Access::admin, apps_connect, "id");
    r.add("apps_disconnect", Access::admin, apps_disconnect, "id");
}

}  // namespace corvello::commands
