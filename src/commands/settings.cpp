// The settings store: one key/value table of texts.
#include "dispatch/registry.hpp"

namespace corvello::commands {

namespace {

constexpr const char* kUpsert = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";

std::optional<std::string> settings_get(DbState& state, const std::string& key) {
    auto db = db::lock(state);
    try {
        return db::query_value<std::string>(db.conn(), "SELECT value FROM settings WHERE key = ?1", key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Outcome<TextMap> settings_get_all(DbState& state) {
    auto db = db::lock(state);
    TextMap map;
    auto st = db->prepare("SELECT key, value FROM settings");
    try {
        while (st.step()) {
            try {
                map[st.get<std::string>(0)] = st.get<std::string>(1);
            } catch (const db::ColumnError&) {
            }
        }
    } catch (const db::DbError&) {
    }
    return map;
}

// Who may write a key: the error recorder runs before sign-in, the top bar's
// theme toggle for every role, the wizard's keys before setup is complete;
// everything else is the settings screen's, an administrator's.
Access write_level(const std::string& key) {
    if (key == "last_frontend_error") return Access::anyone;
    if (key == "theme_mode") return Access::signed_in;
    return Access::first_run;
}

// A failed write is reported with the engine's text rather than answered as
// success.
Outcome<void> settings_set(DbState& state, const Caller& caller, const std::string& key, const std::string& value) {
    auto db = db::lock(state);
    if (auto refused = refusal(db.conn(), caller, write_level(key))) return fail(*refused);
    db->execute(kUpsert, key, value);
    return {};
}

Outcome<void> settings_set_multiple(DbState& state, const Caller& caller, const TextMap& settings) {
    auto db = db::lock(state);
    for (const auto& [key, value] : settings)
        if (auto refused = refusal(db.conn(), caller, write_level(key))) return fail(*refused);
    db::Transaction tx(db.conn());
    auto st = db->prepare(kUpsert);
    for (const auto& [key, value] : settings) {
        st.reset();
        st.bind_all(key, value);
        st.run();
    }
    tx.commit();
    return {};
}

}  // namespace

void register_settings(Registry& r) {
    r.add("settings_get", Access::anyone, settings_get, "key");
    r.add("settings_get_all", Access::anyone, settings_get_all);
    // The key decides who may write it (write_level).
    r.add("settings_set", Access::anyone, settings_set, "key", "value");
    r.add("settings_set_multiple", Access::anyone, settings_set_multiple, "settings");
}

}  // namespace corvello::commands
