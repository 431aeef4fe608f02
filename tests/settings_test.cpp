/*
 * Calls the settings commands and then reads the settings table directly, so a refused or failed
 * call is judged by what is stored as well as by its reply. Failures inside the engine come from a
 * trigger that refuses one key; with it the tests show that the engine's error text reaches the
 * caller and that a batch leaves nothing behind.
 */
#include "support.hpp"

namespace corvello::testing {
namespace {

class SettingsTest : public DbTest {
protected:
    // Makes every write of the key "bad" fail inside the engine.
    void refuse_key_bad() {
        // ABORT undoes only the statement that raised it. Rows written earlier in the same
        // transaction stay until somebody rolls back, so the batch test really checks the
        // command's own rollback.
        conn().exec(
            "CREATE TRIGGER refuse_bad BEFORE INSERT ON settings WHEN NEW.key = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'bad key refused'); END;");
    }
    // An empty optional means there is no row; a row holding an empty string still gives a value.
    std::optional<std::string> stored(const std::string& key) {
        return db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = ?1", key);
    }
};

TEST_F(SettingsTest, GetAndSet) {
    EXPECT_EQ(ok("settings_get", {{"key", "never_written"}}), Json());
    EXPECT_EQ(ok("settings_get", {{"key", "currency_symbol"}}), "\xE2\x82\xB9");
    EXPECT_EQ(ok("settings_set", {{"key", "new_key"}, {"value", "1"}}), Json());
    // An empty string is stored as a value and does not delete the key: the next read gives "",
    // not null.
    EXPECT_EQ(ok("settings_set", {{"key", "new_key"}, {"value", ""}}), Json());
    EXPECT_EQ(ok("settings_get", {{"key", "new_key"}}), "");
}

TEST_F(SettingsTest, GetAllReturnsEveryRow) {
    Json all = ok("settings_get_all");
    ASSERT_TRUE(all.is_object());
    EXPECT_EQ(all.size(), 23u);
    EXPECT_EQ(all["business_name"], "");
    ok("settings_set", {{"key", "low_stock_alerts"}, {"value", "false"}});
    EXPECT_EQ(ok("settings_get_all")["low_stock_alerts"], "false");
}

TEST_F(SettingsTest, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    EXPECT_EQ(err("settings_get", {{"key", 5}}),
              "invalid args `key` for command `settings_get`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(err("settings_set", {{"value", 1}}),
              "invalid args `key` for command `settings_set`: command settings_set missing required key key");
    // "a_key" is valid and comes first, so its absence at the end shows that the whole map is
    // checked before the first write.
    EXPECT_EQ(err("settings_set_multiple", {{"settings", {{"a_key", "x"}, {"b_key", 5}}}}),
              "invalid args `settings` for command `settings_set_multiple`: invalid type: integer `5`, expected a "
              "string");
    EXPECT_EQ(err("settings_set_multiple", {{"settings", "x"}}),
              "invalid args `settings` for command `settings_set_multiple`: invalid type: string \"x\", expected a "
              "map");
    EXPECT_FALSE(stored("a_key"));
}

TEST_F(SettingsTest, SetMultipleIsAllOrNothing) {
    sign_in_as("admin");
    EXPECT_EQ(ok("settings_set_multiple", {{"settings", Json::object()}}), Json());
    EXPECT_EQ(ok("settings_set_multiple", {{"settings", {{"theme_mode", "dark"}, {"extra", "1"}}}}), Json());
    EXPECT_EQ(stored("theme_mode"), "dark");
    EXPECT_EQ(stored("extra"), "1");

    refuse_key_bad();
    // "aaa" comes before "bad" and "theme_mode" after it, so the batch fails in the middle, with a
    // new key on one side and a changed one on the other.
    EXPECT_EQ(err("settings_set_multiple", {{"settings", {{"aaa", "1"}, {"bad", "2"}, {"theme_mode", "light"}}}}),
              "bad key refused");
    EXPECT_FALSE(stored("aaa"));
    EXPECT_EQ(stored("theme_mode"), "dark");
}

TEST_F(SettingsTest, FailedSingleWriteIsReported) {
    refuse_key_bad();
    EXPECT_EQ(err("settings_set", {{"key", "bad"}, {"value", "x"}}), "bad key refused");
    EXPECT_FALSE(stored("bad"));
}

}  // namespace
}  // namespace corvello::testing
