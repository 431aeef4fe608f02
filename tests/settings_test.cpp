#include "support.hpp"

namespace corvello::testing {
namespace {

using SettingsTest = DbTest;

TEST_F(SettingsTest, GetSetRoundTrip) {
    EXPECT_EQ(ok("settings_get", {{"key", "nope"}}), Json());
    EXPECT_EQ(ok("settings_set", {{"key", "k"}, {"value", ""}}), Json());
    EXPECT_EQ(ok("settings_get", {{"key", "k"}}), "");
    EXPECT_EQ(ok("settings_get", {{"key", "currency_symbol"}}), "\xE2\x82\xB9");
}

}  // namespace
}  // namespace corvello::testing
