// The default settings written at every start; existing keys are kept.
#include "db/database.hpp"

#include "db/log.hpp"

#include <array>
#include <utility>

namespace corvello::db {

namespace {

// Each pair is a key and its value, and flags and numbers are stored as text too, such as "false"
// and "0". The 23 must equal the number of entries: one more would not compile, while one fewer
// would leave a last pair of null pointers for the loop below to bind as text.
constexpr std::array<std::pair<const char*, const char*>, 23> kDefaultSettings{{
    {"business_name", ""},
    {"business_address", ""},
    {"business_phone", ""},
    {"business_email", ""},
    {"business_gstin", ""},
    {"business_state_code", ""},
    {"business_tax_number", ""},
    {"business_mode", "retail"},
    {"gst_enabled", "false"},
    {"default_tax_rate", "0"},
    {"currency_symbol", "\xE2\x82\xB9"},
    {"thermal_printer_name", ""},
    {"bill_printer_name", ""},
    {"kot_printer_name", ""},
    {"receipt_paper_size", "80mm"},
    {"bill_paper_size", "A4"},
    {"theme_mode", "light"},
    {"setup_completed", "false"},
    {"price_includes_gst", "false"},
    {"invoice_terms", "Goods once sold will not be taken back.\nAll disputes subject to local jurisdiction."},
    {"invoice_footer_note", "Thank you for your business!"},
    {"auto_round_off", "true"},
    {"sample_data_loaded", "false"},
}};

}  // namespace

// No transaction is opened here, so unless the caller holds one each insert commits by itself, and
// the keys written before a failure stay written.
void seed_default_settings(Connection& conn) {
    log_target("app_lib::db::seed").info("Preparing a new database with default settings");
    for (const auto& [key, value] : kDefaultSettings) {
        try {
            // The text is the same for each key, so after the first pass the connection can hand
            // back its idle statement and only the bindings change.
            conn.execute("INSERT OR IGNORE INTO settings (key, value) VALUES (?1, ?2)", key, value);
        } catch (const DbError&) {
            // A key that could not be written is tried again at the next start.
        }
    }
    log_target("app_lib::db::seed").info("Default settings written");
}

}  // namespace corvello::db
