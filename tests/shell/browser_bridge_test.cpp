// The browser bridge over real HTTP on 127.0.0.1: the token, the Host and
// Origin checks, the answers, and the compiled-in page.
#include "shell/browser_bridge.hpp"
#include "shell/token.hpp"
#include "support.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <httplib.h>

#include <thread>
#include <vector>

namespace corvello::shell {
namespace {

using corvello::testing::DbTest;

class BrowserBridgeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ctx = build_app_context();
        ctx.plugins = {"opener", "updater"};
        start();
    }
    void TearDown() override { stop(); }

    void start() {
        bridge = std::make_unique<BrowserBridge>(
            ctx, [this](std::string_view c, const CallArgs& a) { return handle_command(*state, c, a); },
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
        port = bridge->bind(0);
        ASSERT_GT(port, 0);
        server = std::thread([this] { bridge->listen(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void stop() {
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

// Decodes a Brotli body without knowing its size beforehand, as a browser does.
std::string unbrotli(const std::string& in) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    std::size_t avail_in = in.size();
    auto next_in = reinterpret_cast<const std::uint8_t*>(in.data());
    std::string out;
    BrotliDecoderResult result;
    do {
        std::uint8_t buf[65536];
        std::size_t avail_out = sizeof buf;
        std::uint8_t* next_out = buf;
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buf), sizeof buf - avail_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
    EXPECT_EQ(avail_in, 0u);
    return out;
}

std::string stored_bytes(const Asset& a) { return {reinterpret_cast<const char*>(a.brotli.data()), a.brotli.size()}; }

TEST_F(BrowserBridgeTest, BrotliClientsGetTheStoredBytesOthersTheDecodedOnes) {
    client->set_decompress(false);  // see the bytes on the wire
    for (const Asset& a : ctx.assets->files) {
        const std::string key(a.key);
        auto br = client->Get(key.c_str(), {{"Accept-Encoding", "gzip, deflate, br"}});
        auto plain = client->Get(key.c_str(), {{"Accept-Encoding", "gzip, deflate"}});
        ASSERT_TRUE(br && plain) << key;
        EXPECT_EQ(br->status, 200) << key;
        EXPECT_EQ(plain->status, 200) << key;
        EXPECT_EQ(br->get_header_value("Content-Encoding"), "br") << key;
        EXPECT_FALSE(plain->has_header("Content-Encoding")) << key;
        for (const auto* res : {&br.value(), &plain.value()}) {
            EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << key;
            EXPECT_EQ(res->get_header_value("Content-Type"), media_type(a.key)) << key;
            EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size())) << key;
            EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << key;
        }
        EXPECT_EQ(br->body, stored_bytes(a)) << key;
        EXPECT_EQ(plain->body.size(), a.size) << key;
        EXPECT_EQ(unbrotli(br->body), plain->body) << key;
    }
}

TEST_F(BrowserBridgeTest, AcceptEncodingDecidesWhetherBrotliIsSent) {
    client->set_decompress(false);
    const std::pair<const char*, bool> cases[] = {
        {"br", true},
        {"gzip, deflate, br, zstd", true},  // what browsers send
        {"BR", true},
        {"gzip;q=1.0, br ; q=0.8", true},
        {"br;q=0.001", true},
        {"*", true},
        {"", false},
        {"gzip, deflate", false},
        {"identity", false},
        {"br;q=0", false},
        {"br; q=0.0, gzip", false},
        {"*, br;q=0", false},
        {"*;q=0", false},
        {"brotli", false},  // another coding's name that merely contains "br"
        {"br;q=abc", false},
    };
    for (const auto& [accept, brotli] : cases) {
        auto res = client->Get("/", {{"Accept-Encoding", accept}});
        ASSERT_TRUE(res) << accept;
        EXPECT_EQ(res->status, 200) << accept;
        EXPECT_EQ(res->get_header_value("Content-Encoding"), brotli ? "br" : "") << accept;
        EXPECT_EQ(res->body, brotli ? stored_bytes(*ctx.assets->find_exact("/index.html"))
                                    : *decompress(*ctx.assets->find_exact("/index.html")))
            << accept;
    }
}

// Files of any size, an empty one among them, and a damaged one.
TEST_F(BrowserBridgeTest, FilesOfEverySizeGoOutUnchanged) {
    auto encode = [](const std::string& text) {
        std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
        std::vector<unsigned char> out(size);
        EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
        out.resize(size);
        return out;
    };
    std::string big;
    for (int i = 0; big.size() < 3'000'000; ++i) big += "line " + std::to_string(i * 7919 % 100003) + "\n";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"/big.js", big}, {"/empty.css", ""}, {"/index.html", "<!doctype html><p>page</p>"}};
    std::vector<std::vector<unsigned char>> blobs;
    for (const auto& [key, text] : texts) blobs.push_back(encode(text));
    const std::vector<unsigned char> damaged = {0x1b, 0xff, 0x00};
    std::vector<Asset> files;
    for (std::size_t i = 0; i < texts.size(); ++i) files.push_back({texts[i].first, blobs[i], texts[i].second.size()});
    files.insert(files.begin() + 1, Asset{"/damaged.js", damaged, 10});
    AssetTable table;
    table.files = files;
    stop();
    ctx.assets = &table;
    start();
    client->set_decompress(false);

    for (const auto& [key, text] : texts) {
        for (const char* accept : {"gzip, deflate", "gzip, deflate, br"}) {
            auto res = client->Get(key.c_str(), {{"Accept-Encoding", accept}});
            ASSERT_TRUE(res) << key << " " << accept;
            EXPECT_EQ(res->status, 200) << key << " " << accept;
            EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size())) << key;
            const bool brotli = res->get_header_value("Content-Encoding") == "br";
            EXPECT_EQ(brotli, std::string_view(accept).ends_with("br")) << key << " " << accept;
            EXPECT_EQ(brotli ? unbrotli(res->body) : res->body, text) << key << " " << accept;
        }
    }
    // A file whose bytes do not decode is refused whatever the client takes.
    client->set_decompress(true);
    for (const char* accept : {"identity", "br"}) {
        auto res = client->Get("/damaged.js", {{"Accept-Encoding", accept}});
        ASSERT_TRUE(res) << accept;
        EXPECT_EQ(res->status, 500) << accept;
        EXPECT_EQ(res->body, "The compiled-in files are damaged") << accept;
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
