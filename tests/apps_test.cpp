/*
 * Runs the app integration commands as a signed-in admin and checks both their answers and the
 * rows in app_integrations. The first listing stores the catalogue, so each test lists before it
 * connects, disconnects or edits anything. Later checks pick entries by position, which holds only
 * while the order by category and name stays as the first test expects.
 */
#include "support.hpp"

#include <regex>

namespace corvello::testing {
namespace {

class AppsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("admin");
    }
};

// Keeps the order of the list, so one comparison checks both which entries are present and how
// they are sorted.
std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(a["id"]);
    return out;
}

TEST_F(AppsTest, CatalogueIsWrittenOnFirstListingInCategoryThenNameOrder) {
    Json first = ok("apps_get_all");
    const std::vector<std::string> expected{
        "quickbooks", "tally",      "zoho-books",  "google-analytics", "mixpanel",
        "email-smtp", "sms-gateway", "whatsapp",   "payu",             "phonepe",
        "razorpay",   "stripe",      "bluedart",   "delhivery",        "shiprocket"};
    EXPECT_EQ(ids(first), expected);
    for (const auto& a : first) {
        EXPECT_EQ(a["is_connected"], false);
        EXPECT_TRUE(a["connected_at"].is_null());
        EXPECT_EQ(a["icon"], a["category"]);
    }
    EXPECT_EQ(first[11]["name"], "Stripe");
    EXPECT_EQ(first[11]["description"], "Global payment processing with Stripe integration.");
    // The raw text shows the order of the keys. Searching backwards from position 0 can match only
    // at the very start, so the result is 0 or npos.
    Reply raw = call("apps_get_all");
    EXPECT_EQ(raw.text.rfind("[{\"id\":\"quickbooks\",\"name\":\"QuickBooks\",\"description\":", 0), 0u);

    // Listing again adds nothing and keeps what was stored.
    conn().execute("UPDATE app_integrations SET name = 'Tally Prime', description = NULL WHERE id = 'tally'");
    // "Tally Prime" still sorts between QuickBooks and Zoho, so the edited row stays at index 1.
    Json second = ok("apps_get_all");
    EXPECT_EQ(second.size(), 15u);
    EXPECT_EQ(*db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM app_integrations"), 15);
    EXPECT_EQ(second[1]["name"], "Tally Prime");
    EXPECT_EQ(second[1]["description"], "");  // NULL reads as an empty text
}

TEST_F(AppsTest, ConnectAndDisconnect) {
    ok("apps_get_all");
    EXPECT_EQ(ok("apps_connect", {{"id", "stripe"}}), Json());
    Json list = ok("apps_get_all");
    const Json& stripe = list[11];
    // Confirms the position before the entry is examined; a new app sorted earlier would shift it.
    ASSERT_EQ(stripe["id"], "stripe");
    EXPECT_EQ(stripe["is_connected"], true);
    EXPECT_TRUE(std::regex_match(stripe["connected_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // Listing keeps the connection.
    EXPECT_EQ(ok("apps_get_all")[11]["is_connected"], true);

    EXPECT_EQ(ok("apps_disconnect", {{"id", "stripe"}}), Json());
    // The assignment replaces the contents that the reference stripe pointed into, so the entry is
    // looked up afresh below.
    list = ok("apps_get_all");
    EXPECT_EQ(list[11]["is_connected"], false);
    EXPECT_TRUE(list[11]["connected_at"].is_null());
}

TEST_F(AppsTest, UnknownIdsFailNamingTheId) {
    ok("apps_get_all");
    EXPECT_EQ(err("apps_connect", {{"id", "nope"}}), "Unknown integration 'nope'");
    // Ids are case-sensitive: "stripe" exists, "Stripe" does not.
    EXPECT_EQ(err("apps_disconnect", {{"id", "Stripe"}}), "Unknown integration 'Stripe'");
    EXPECT_EQ(err("apps_connect", {{"id", 5}}),
              "invalid args `id` for command `apps_connect`: invalid type: integer `5`, expected a string");
    // None of the refused calls may have left an app connected.
    EXPECT_EQ(*db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM app_integrations WHERE is_connected = 1"),
              0);
}

}  // namespace
}  // namespace corvello::testing
