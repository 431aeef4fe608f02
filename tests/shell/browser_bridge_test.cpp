// The browser bridge over real HTTP on 127.0.0.1: the token, the Host and
// Origin checks, the answers, and the compiled-in page.
#include "shell/browser_bridge.hpp"
#include "shell/token.hpp"
#include "support.hpp"

#include <httplib.h>

#include <thread>

namespace corvello::shell {
namespace {

using corvello::testing::DbTest;

class BrowserBridgeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ctx = build_app_context();
        ctx.plugins = {"opener", "updater"};
        bridge = std::make_unique<BrowserBridge>(
            ctx, [this](std::string_view c, const CallArgs& a) { return handle_command(*state, c, a); },
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
        port = bridge->bind(0);
        ASSERT_GT(port, 0);
        server = std::thread([this] { bridge->listen(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override {
        bridge->stop();
        server.join();
    }

    httplib::Result invoke(const std::string& command, const std::string& body,
                           httplib::Headers headers = {}, bool with_token = true) {
        if (with_token) headers.emplace("Authorization", "Bearer " + bridge->token());
        return client->Post(("/invoke/" + command).c_str(), headers, body, "application/json");
    }

    AppContext ctx;
    std::unique_ptr<BrowserBridge> bridge;
    std::unique_ptr<httplib::Client> client;
    std::thread server;
    int port = 0;
};

TEST_F(BrowserBridgeTest, TheTokenIsRequired) {
    const std::string token = bridge->token();
    std::string wrong = token;
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    const std::pair<const char*, std::string> cases[] = {
        {"none", ""},
        {"wrong, same length", "Bearer " + wrong},
        {"prefix of the token", "Bearer " + token.substr(0, 10)},
        {"token with a tail", "Bearer " + token + "x"},
        {"other scheme", "Basic " + token},
        {"bare token", token},
    };
    for (const auto& [what, auth] : cases) {
        httplib::Headers h;
        if (!auth.empty()) h.emplace("Authorization", auth);
        auto res = invoke("settings_get_all", "", h, false);
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 401) << what;
    }
    auto ok = invoke("settings_get_all", "");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(Json::parse(ok->body)["currency_symbol"], "\xE2\x82\xB9");
}

TEST_F(BrowserBridgeTest, ForeignOriginOrHostIsRefusedWithTheAclText) {
    const std::string here = "127.0.0.1:" + std::to_string(port);
    const std::pair<const char*, httplib::Headers> refused[] = {
        {"foreign origin", {{"Origin", "http://evil.example"}}},
        {"origin on another port", {{"Origin", "http://127.0.0.1:" + std::to_string(port + 1)}}},
        {"https origin", {{"Origin", "https://" + here}}},
        {"null origin", {{"Origin", "null"}}},
        {"rebound host", {{"Host", "evil.example:" + std::to_string(port)}}},
        {"host without port", {{"Host", "127.0.0.1"}}},
    };
    for (const auto& [what, headers] : refused) {
        auto res = invoke("settings_get_all", "", headers);
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 403) << what;
        EXPECT_EQ(Json::parse(res->body), "Command settings_get_all not allowed by ACL") << what;
    }
    // The page's own origin, under either loopback name, passes.
    for (const std::string& origin : {"http://" + here, "http://localhost:" + std::to_string(port)}) {
        auto res = invoke("settings_get_all", "", {{"Origin", origin}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << origin;
    }
    // Even the public page is not served under a foreign name.
    auto page = client->Get("/", {{"Host", "evil.example"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
}

TEST_F(BrowserBridgeTest, AnswersAndRejectionsAsJson) {
    struct Case {
        const char* command;
        std::string body;
        int status;
        Json answer;
    };
    const Case cases[] = {
        {"settings_set", R"({"key":"k","value":"v"})", 200, nullptr},
        {"settings_get", R"({"key":"k"})", 200, "v"},
        {"no_such_command", "", 400, "Command no_such_command not found"},
        {"settings_get", "", 400, "invalid args `key` for command `settings_get`: command settings_get missing required key key"},
        {"settings_get", "[1,2]", 400,
         "invalid args `key` for command `settings_get`: command settings_get expected a value for key key but the IPC call used a bytes payload"},
        {"settings_get", "{\"key\":", 400, "The body of settings_get is not JSON"},
        {"plugin:app|version", "", 200, "1.0.0"},
        {"plugin:window|set_title", R"({"title":"x"})", 400, "Command plugin:window|set_title not allowed by ACL"},
        {"plugin%3Aapp%7Cname", "", 200, "Corvello"},  // the page encodes the name
    };
    for (const Case& c : cases) {
        auto res = invoke(c.command, c.body);
        ASSERT_TRUE(res) << c.command;
        EXPECT_EQ(res->status, c.status) << c.command << " " << c.body;
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("application/json", 0), 0u);
        // Every body is JSON; a rejection is a JSON string, never an object.
        EXPECT_EQ(Json::parse(res->body), c.answer) << c.command << " " << c.body;
    }
}

TEST_F(BrowserBridgeTest, ServesTheCompiledInPageWithoutAToken) {
    auto root = client->Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->get_header_value("Content-Type"), "text/html");
    EXPECT_EQ(root->body, *decompress(*ctx.assets->find_exact("/index.html")));

    auto route = client->Get("/some/screen?token=x");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->body, root->body);

    for (const Asset& a : ctx.assets->files) {
        auto res = client->Get(std::string(a.key).c_str());
        ASSERT_TRUE(res) << a.key;
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body.size(), a.size) << a.key;
        EXPECT_EQ(res->get_header_value("Content-Type"), media_type(a.key));
    }
}

TEST(BridgeToken, RandomAndComparedWhole) {
    const std::string a = random_token(), b = random_token();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(constant_time_equal(a, a));
    EXPECT_FALSE(constant_time_equal(a, b));
    EXPECT_FALSE(constant_time_equal(a, a.substr(0, 63)));
    EXPECT_FALSE(constant_time_equal("", a));
}

}  // namespace
}  // namespace corvello::shell
