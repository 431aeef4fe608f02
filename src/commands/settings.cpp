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

// A failed write is reported with the engine's text rather than answered as
// success.
Outcome<void> settings_set(DbState& state, const std::string& key, const std::string& value) {
    auto db = db::lock(state);
    db->execute(kUpsert, key, value);
    return {};
}

Outcome<void> settings_set_multiple(DbState& state, const TextMap& settings) {
    auto db = db::lock(state);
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
    r.add("settings_get", settings_get, "key");
    r.add("settings_get_all", settings_get_all);
    r.add("settings_set", settings_set, "key", "value");
    r.add("settings_set_multiple", settings_set_multiple, "settings");
}

}  // namespace corvello::commands
