// The browser bridge over real HTTP on 127.0.0.1: the token, the Host and
// Origin checks, the answers, and the compiled-in page.
#include "shell/browser_bridge.hpp"
#include "shell/token.hpp"
#include "support.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace corvello::shell {
namespace {

using corvello::testing::DbTest;

// Drives the bridge over real HTTP: it listens on a background thread while the test thread sends
// requests and checks status, headers and body. The fixture builds the context, then start()
// creates the bridge, binds it, launches the thread and makes a client; stop() ends the loop and
// joins. Tests that need other limits or files stop the bridge, change them and start it again,
// which replaces bridge, port and client. Ordinary calls go through invoke(), while RawClient
// writes requests by hand where exact bytes or connection closing matter.
class BrowserBridgeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ctx = build_app_context();
        ctx.plugins = {"opener", "updater"};
        start();
    }
    void TearDown() override { stop(); }

    void start(BridgeLimits limits = {}) {
        // The handler lambda captures the fixture and reads state at each call, on whichever
        // thread the bridge runs it.
        bridge = std::make_unique<BrowserBridge>(
            ctx, [this](std::string_view c, const CallArgs& a) { return handle_command(*state, c, a); },
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", limits);
        // Port 0 lets the system pick a free port, and bind returns the one chosen. Binding
        // happens before the thread starts, so the port is known when the client is made.
        port = bridge->bind(0);
        ASSERT_GT(port, 0);
        // The thread uses the bridge through this, so the bridge must not be replaced until stop()
        // has joined the thread.
        server = std::thread([this] { bridge->listen(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void stop() {
        // Stop must come first, since join waits for listen() to return. TearDown calls stop()
        // too, so a test that stops the bridge has to start it again; joining a thread twice
        // throws.
        bridge->stop();
        server.join();
    }

    // Posts a command as the page would. The command goes into the path as it stands, so a caller
    // wanting percent-encoding does it beforehand. The result is false when no response came,
    // which is why tests assert it before reading the status.
    httplib::Result invoke(const std::string& command, const std::string& body,
                           httplib::Headers headers = {}, bool with_token = true) {
        // Headers is a multimap, so emplace adds to an Authorization header already given instead
        // of replacing it. Tests with their own one pass with_token as false.
        if (with_token) headers.emplace("Authorization", "Bearer " + bridge->token());
        return client->Post(("/invoke/" + command).c_str(), headers, body, "application/json");
    }

    // Settings made on the old client, such as set_decompress, are lost, and the port may differ.
    // Tests therefore configure the client and open raw connections after this call.
    void restart(BridgeLimits limits) {
        stop();
        start(limits);
    }

    // The stored setting, or null.
    Json setting(const std::string& key) {
        // A missing response or a status other than 200 gives null as well, so null alone does not
        // tell an absent setting from a failed call.
        auto res = invoke("settings_get", Json{{"key", key}}.dump());
        return res && res->status == 200 ? Json::parse(res->body) : Json();
    }

    // Declared before the bridge, so it is destroyed after the bridge built from it.
    AppContext ctx;
    std::unique_ptr<BrowserBridge> bridge;
    std::unique_ptr<httplib::Client> client;
    // Must be joined before the fixture is destroyed, because destroying a running std::thread
    // ends the process.
    std::thread server;
    int port = 0;
};

TEST_F(BrowserBridgeTest, TheTokenIsRequired) {
    const std::string token = bridge->token();
    std::string wrong = token;
    // Changes the last character alone, so a final f becomes 0 and a final 0 becomes 1. The length
    // and all earlier characters still match, which catches a comparison that stops too soon.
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
        // An empty entry means that no Authorization header is sent at all, not one with an empty
        // value.
        if (!auth.empty()) h.emplace("Authorization", auth);
        auto res = invoke("settings_get_all", "", h, false);
        ASSERT_TRUE(res) << what;
        EXPECT_EQ(res->status, 401) << what;
    }
    auto ok = invoke("settings_get_all", "");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // The UTF-8 bytes of the rupee sign show that the call reached the settings and that its text
    // came through unharmed.
    EXPECT_EQ(Json::parse(ok->body)["currency_symbol"], "\xE2\x82\xB9");
}

TEST_F(BrowserBridgeTest, ForeignOriginOrHostIsRefusedWithTheAclText) {
    const std::string here = "127.0.0.1:" + std::to_string(port);
    // Each row changes one header while invoke() still sends the right token, so a 403 can come
    // only from the Origin or Host check. An origin is scheme, host and port together: the same
    // address with port + 1 or with https counts as foreign.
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
        // The body is a JSON string naming the command taken from the path, so it is parsed before
        // comparing.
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
    // The page itself needs no token, so this 403 shows that the Host check covers it separately.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
}

TEST_F(BrowserBridgeTest, AnswersAndRejectionsAsJson) {
    struct Case {
        const char* command;
        std::string body;
        int status;
        // Held as Json so that one comparison serves strings and null alike; nullptr in a row
        // means the JSON value null.
        Json answer;
    };
    // The rows share one database and their order matters: the first stores k, the second reads it
    // back. An empty body counts as no arguments and fails on the missing key, while [1,2] is
    // taken as bytes and fails with a different text.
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
        // rfind with position 0 tests for a prefix, so a parameter such as a charset after the
        // media type would still pass.
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("application/json", 0), 0u);
        // Every body is JSON; a rejection without a reason is a JSON string.
        EXPECT_EQ(Json::parse(res->body), c.answer) << c.command << " " << c.body;
    }
}

// A refusal with a reason travels as an object beside its text.
TEST_F(BrowserBridgeTest, ARefusalCarriesItsReason) {
    conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('asha', 'x', 'Asha', "
                   "'cashier')");
    // Read before the next insert, which would make this the session's row id instead of the
    // user's.
    const auto user = conn().last_insert_rowid();
    conn().execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, 'till', datetime('now', '+1 day'))",
                   user);
    // The header names the session inserted above, which is valid for another day. This test
    // stores no held bill, so id 4242 finds nothing to take and is answered as already resumed.
    auto res = invoke("held_bills_take", R"({"id":4242})", {{"X-Session-Token", "till"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(Json::parse(res->body),
              Json({{"message", "This bill was already resumed at another till"}, {"reason", "resumed"}}));
}

// The crash repro: a return whose items nest 100,000 deep. It is refused
// with a failure text, and the process answers the next call.
TEST_F(BrowserBridgeTest, DeeplyNestedArgumentsAreRefusedAndTheBridgeStaysUp) {
    // Repeats the opening and closing texts depth times inside an outer object, which adds one
    // level. So deep(64) with brackets nests 65 levels and is refused, deep(63) nests exactly 64,
    // and 50,000 pairs of object and array make 100,001.
    auto deep = [](std::size_t depth, const char* open, const char* close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += open;
        for (std::size_t i = 0; i < depth; ++i) text += close;
        return R"({"saleId":1,"userId":1,"items":)" + text + "}";
    };
    for (const std::string& body : {deep(100'000, "[", "]"), deep(50'000, "{\"a\":[", "]}"), deep(64, "[", "]")}) {
        auto res = invoke("sales_returns_create", body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(Json::parse(res->body), "Arguments are nested too deeply");
    }
    // 64 deep in all reaches the command, which judges it as usual.
    auto res = invoke("sales_returns_create", deep(63, "[", "]"));
    ASSERT_TRUE(res);
    // The status is left unchecked, because the command may still refuse these items on its own
    // grounds; what counts is that the depth limit did not.
    EXPECT_NE(Json::parse(res->body), "Arguments are nested too deeply");
    EXPECT_EQ(invoke("settings_get", R"({"key":"business_name"})")->status, 200);
}

TEST_F(BrowserBridgeTest, ServesTheCompiledInPageWithoutAToken) {
    auto root = client->Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->get_header_value("Content-Type"), "text/html");
    // The root path is answered with /index.html, and the asset is stored compressed, so it is
    // decoded before comparing.
    EXPECT_EQ(root->body, *decompress(*ctx.assets->find_exact("/index.html")));

    // A path that names no file gets the index page too, with the query ignored, so reloading a
    // screen inside the page works.
    auto route = client->Get("/some/screen?token=x");
    ASSERT_TRUE(route);
    EXPECT_EQ(route->body, root->body);

    for (const Asset& a : ctx.assets->files) {
        // The key is copied into a std::string because Get is given a null-terminated text.
        auto res = client->Get(std::string(a.key).c_str());
        ASSERT_TRUE(res) << a.key;
        EXPECT_EQ(res->status, 200);
        // The asset's size is that of the decoded file, not of its stored Brotli bytes.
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
    // Each round offers a fresh 64 KiB buffer and appends what was written to it, as sizeof buf
    // minus avail_out. A truncated stream ends the loop asking for more input, and the check for
    // success below then fails.
    do {
        std::uint8_t buf[65536];
        std::size_t avail_out = sizeof buf;
        std::uint8_t* next_out = buf;
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buf), sizeof buf - avail_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
    // Input left over would mean that bytes follow the end of the Brotli stream.
    EXPECT_EQ(avail_in, 0u);
    return out;
}

// Copies with an explicit length, since compressed data may contain zero bytes.
std::string stored_bytes(const Asset& a) { return {reinterpret_cast<const char*>(a.brotli.data()), a.brotli.size()}; }

TEST_F(BrowserBridgeTest, BrotliClientsGetTheStoredBytesOthersTheDecodedOnes) {
    client->set_decompress(false);  // see the bytes on the wire
    for (const Asset& a : ctx.assets->files) {
        const std::string key(a.key);
        auto br = client->Get(key.c_str(), {{"Accept-Encoding", "gzip, deflate, br"}});
        auto plain = client->Get(key.c_str(), {{"Accept-Encoding", "gzip, deflate"}});
        // Both responses must exist before either is read in the loop below.
        ASSERT_TRUE(br && plain) << key;
        EXPECT_EQ(br->status, 200) << key;
        EXPECT_EQ(plain->status, 200) << key;
        EXPECT_EQ(br->get_header_value("Content-Encoding"), "br") << key;
        EXPECT_FALSE(plain->has_header("Content-Encoding")) << key;
        for (const auto* res : {&br.value(), &plain.value()}) {
            // Both forms need Vary, or a cache could hand the Brotli bytes to a client that did
            // not ask for them.
            EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << key;
            EXPECT_EQ(res->get_header_value("Content-Type"), media_type(a.key)) << key;
            // The length counts the bytes as sent, so for Brotli it is the compressed size.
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
    // The rows follow the weight rules: a coding with q=0 is refused, any weight above zero
    // accepts it, and names ignore case. A specific entry beats the wildcard, so "*, br;q=0" gets
    // no Brotli although * alone does. A weight that is not a number does not count as acceptance.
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
        // An absent header reads as an empty string, so the false rows expect no Content-Encoding.
        EXPECT_EQ(res->get_header_value("Content-Encoding"), brotli ? "br" : "") << accept;
        EXPECT_EQ(res->body, brotli ? stored_bytes(*ctx.assets->find_exact("/index.html"))
                                    : *decompress(*ctx.assets->find_exact("/index.html")))
            << accept;
    }
}

// Files of any size, an empty one among them, and a damaged one.
TEST_F(BrowserBridgeTest, FilesOfEverySizeGoOutUnchanged) {
    auto encode = [](const std::string& text) {
        // The size is the buffer's capacity going in and the compressed length coming out, so the
        // vector is cut to it afterwards.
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
    // Texts and blobs run in parallel, so index i pairs a key with its compressed bytes and its
    // decoded length. The damaged file is added after this loop, where it cannot shift the
    // indices.
    for (std::size_t i = 0; i < texts.size(); ++i) files.push_back({texts[i].first, blobs[i], texts[i].second.size()});
    // Position 1 keeps the table in key order: /big.js, /damaged.js, /empty.css, /index.html.
    files.insert(files.begin() + 1, Asset{"/damaged.js", damaged, 10});
    AssetTable table;
    table.files = files;
    // The bridge is stopped before the assets are swapped, so no server thread reads the pointer
    // while it changes.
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
            // Of the two header values only the second ends with br, so it alone must bring a
            // Brotli answer.
            EXPECT_EQ(brotli, std::string_view(accept).ends_with("br")) << key << " " << accept;
            EXPECT_EQ(brotli ? unbrotli(res->body) : res->body, text) << key << " " << accept;
        }
    }
    // A file whose bytes do not decode is refused whatever the client takes.
    client->set_decompress(true);
    // Even a client that takes Brotli, which could be sent the stored bytes undecoded, must get
    // the error.
    for (const char* accept : {"identity", "br"}) {
        auto res = client->Get("/damaged.js", {{"Accept-Encoding", accept}});
        ASSERT_TRUE(res) << accept;
        EXPECT_EQ(res->status, 500) << accept;
        EXPECT_EQ(res->body, "The compiled-in files are damaged") << accept;
    }
}

// A client on a plain socket, for what httplib's client would not send.
// Every receive gives up after two seconds, so a fault fails instead of hanging.
class RawClient {
public:
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The outcome is kept for connected() because gtest's ASSERT macros cannot be used in a
        // constructor.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        // The timeout is set after connecting and covers receives only.
        timeval tv{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    bool send(const std::string& bytes) {
        // MSG_NOSIGNAL makes writing to a closed connection return an error instead of raising
        // SIGPIPE, which would end the test process. A partial write counts as failure.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // One answer: its status (0 when none came) and body.
    std::pair<int, std::string> answer() {
        // Reads up to the blank line that ends the head, then as many body bytes as Content-Length
        // states. Without that header the body is taken as empty.
        std::size_t head_end;
        while ((head_end = in_.find("\r\n\r\n")) == std::string::npos)
            if (!receive()) return {0, ""};
        const std::string head = in_.substr(0, head_end);
        std::size_t length = 0;
        // 16 is the length of "Content-Length: " with its space; stoul stops at the line end after
        // the digits.
        if (auto at = head.find("Content-Length: "); at != std::string::npos) length = std::stoul(head.substr(at + 16));
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a length of 20,
        // this waits until 124 bytes are in.
        while (in_.size() < head_end + 4 + length)
            if (!receive()) return {0, ""};
        std::string body = in_.substr(head_end + 4, length);
        // Bytes beyond this answer stay in the buffer for the next call, which lets one connection
        // carry several answers.
        in_.erase(0, head_end + 4 + length);
        // In "HTTP/1.1 200 OK" the three status digits start at index 9.
        return {std::stoi(head.substr(9, 3)), body};
    }
    // Whether the server closed the connection (rather than the wait ending).
    bool closed_by_server() {
        char c;
        // recv returns 0 for an orderly close, -1 on a timeout or reset, and 1 if more data is
        // waiting, so an unexpected extra answer also gives false. It asks the socket, not the
        // buffer, so read the expected answer first.
        return ::recv(fd_, &c, 1, 0) == 0;
    }

private:
    bool receive() {
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // A close, an error and the end of the two-second wait all give false, which answer()
        // reports as status 0.
        if (n <= 0) return false;
        in_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    // Owned by this object and closed in the destructor, so the object must not be copied.
    int fd_;
    bool connected_ = false;
    // Bytes received but not yet handed out by answer().
    std::string in_;
};

// Bodies are judged on the head before they are read: the bridge token
// first, then the coding and the declared size; a chunked body is held to
// the same limit as one with a length. Nothing refused is stored.
TEST_F(BrowserBridgeTest, BodiesAreRefusedBeforeTheyAreRead) {
    BridgeLimits limits;
    limits.max_body = 64 * 1024;
    restart(limits);
    const std::string big = R"({"key":"k","value":")" + std::string(4 * 1024 * 1024, 'a') + "\"}";
    // Taken after the restart, so it belongs to the bridge now running.
    httplib::Headers token{{"Authorization", "Bearer " + bridge->token()}};

    client->set_compress(true);  // gzip: a few kB inflating to 4 MB
    // This request lacks the token and is compressed as well; getting 401 and not 415 shows that
    // the token is judged first.
    auto res = client->Post("/invoke/settings_set", big, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(Json::parse(res->body), "Missing or wrong bridge token");
    res = client->Post("/invoke/settings_set", token, big, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 415);
    EXPECT_EQ(Json::parse(res->body), "Compressed request bodies are not accepted");
    // With compression off, the requests below are judged on size and not on their coding.
    client->set_compress(false);

    // Posts through a content provider without a stated length, which httplib sends chunked. The
    // JSON around the value adds 22 bytes, so 60 KiB makes 61,462 bytes, under the limit of
    // 65,536, while 1 MiB is far above it.
    auto chunked = [&](std::size_t size) {
        const std::string body = R"({"key":"k","value":")" + std::string(size, 'c') + "\"}";
        return client->Post(
            "/invoke/settings_set", token,
            [body](std::size_t offset, httplib::DataSink& sink) {
                // The provider is called again with a growing offset and hands over at most 4096
                // bytes each time, until done() ends the body.
                if (offset < body.size()) sink.write(body.data() + offset, std::min<std::size_t>(4096, body.size() - offset));
                else sink.done();
                return true;
            },
            "application/json");
    };
    res = chunked(1024 * 1024);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(Json::parse(res->body), "Request body too large");
    res = invoke("settings_set", big);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(Json::parse(res->body), "Request body too large");
    // Null shows that neither of the oversized bodies was stored.
    EXPECT_EQ(setting("k"), Json());

    // Under the limit both forms are taken.
    res = chunked(60 * 1024);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(setting("k"), std::string(60 * 1024, 'c'));
}

// Every refusal of the HTTP layer is a JSON failure text, and a refused
// body is never taken for the next request.
TEST_F(BrowserBridgeTest, RefusalsAreJsonTexts) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string auth = "Authorization: Bearer " + bridge->token() + "\r\n";
    // Exactly 23 bytes, the number written in the Content-Length headers below; changing this text
    // means changing them too.
    const std::string set = R"({"key":"k","value":"v"})";
    struct Case {
        const char* what;
        std::string request;
        int status;
        const char* text;
    };
    // Most rows carry the token, so the refusal comes from the fault named; the unknown path is
    // sent without one and still gets 404.
    const Case cases[] = {
        {"unknown path", "POST /elsewhere HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc", 404, "Not found"},
        {"wrong method", "PUT /invoke/settings_get_all HTTP/1.1\r\n" + host + auth + "Content-Length: 2\r\n\r\n{}", 405, "Method not allowed"},
        {"malformed head", "NONSENSE\r\n\r\n", 400, "Bad request"},
        {"length not a number", "POST /invoke/settings_set HTTP/1.1\r\n" + host + auth + "Content-Length: 1x\r\n\r\n" + set,
         400, "Bad request"},
        {"deflate", "POST /invoke/settings_set HTTP/1.1\r\n" + host + auth + "Content-Encoding: deflate\r\nContent-Length: 23\r\n\r\n" + set,
         415, "Compressed request bodies are not accepted"},
        {"other transfer coding", "POST /invoke/settings_set HTTP/1.1\r\n" + host + auth + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         415, "Request body encoding not accepted"},
        {"form upload", "POST /invoke/settings_set HTTP/1.1\r\n" + host + auth +
                            "Content-Type: multipart/form-data; boundary=x\r\nContent-Length: 23\r\n\r\n" + set,
         415, "Request body encoding not accepted"},
        {"token refused before 100 Continue", "POST /invoke/settings_set HTTP/1.1\r\n" + host +
                                                  "Expect: 100-continue\r\nContent-Length: 23\r\n\r\n",
         401, "Missing or wrong bridge token"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row needs a new connection, since the bridge closes it after refusing.
        RawClient raw(port);
        ASSERT_TRUE(raw.connected());
        // The refused body is followed by a request that must not be served.
        ASSERT_TRUE(raw.send(c.request + "POST /invoke/settings_set HTTP/1.1\r\n" + host + auth +
                             "Content-Length: 23\r\n\r\n" + set));
        auto [status, body] = raw.answer();
        EXPECT_EQ(status, c.status);
        // With exceptions turned off, a body that is not JSON parses to a discarded value, so the
        // row fails the comparison instead of throwing.
        EXPECT_EQ(Json::parse(body, nullptr, false), c.text);
        EXPECT_TRUE(raw.closed_by_server());
    }
    // The request sent after each refused one would have stored k, so null proves that none of
    // them was served.
    EXPECT_EQ(setting("k"), Json());
}

// A POST with neither a body nor a length has no body: it is answered at
// once, not when the wait for a body runs out.
TEST_F(BrowserBridgeTest, ACallWithoutBodyOrLengthIsAnsweredAtOnce) {
    RawClient raw(port);
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send("POST /invoke/settings_get_all HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                         "\r\nAuthorization: Bearer " + bridge->token() + "\r\n\r\n"));
    auto [status, body] = raw.answer();  // gives up after 2 s; the request deadline is 10 s
    EXPECT_EQ(status, 200);
    EXPECT_EQ(Json::parse(body, nullptr, false)["currency_symbol"], "\xE2\x82\xB9");
    // The connection stays usable.
    ASSERT_TRUE(raw.send("POST /invoke/plugin:app%7Cname HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                         "\r\nAuthorization: Bearer " + bridge->token() + "\r\nContent-Length: 0\r\n\r\n"));
    // The answer is JSON, so the quotes are part of the body. It arrives on the same socket, which
    // shows that the connection was kept open.
    EXPECT_EQ(raw.answer(), std::make_pair(200, std::string("\"Corvello\"")));
}

// Clients that trickle their head or sit idle neither hold up another call
// nor keep their connection past the deadlines.
TEST_F(BrowserBridgeTest, SlowAndIdleClientsStarveNoOne) {
    BridgeLimits limits;
    // Both deadlines lie well below the raw client's two-second wait, so a close by the bridge is
    // seen before that wait ends.
    limits.request_time = std::chrono::milliseconds(300);
    limits.idle_time = std::chrono::milliseconds(300);
    restart(limits);
    std::vector<std::unique_ptr<RawClient>> slow, idle;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        // The blank line that ends a head is never sent, so this request stays incomplete until
        // its deadline.
        ASSERT_TRUE(slow.back()->send("POST /invoke/settings_get_all HTTP/1.1\r\nX-Slow: 1\r\n"));
        idle.push_back(std::make_unique<RawClient>(port));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The normal call must be answered within two seconds while all sixteen other connections are
    // open.
    client->set_read_timeout(2, 0);
    auto res = invoke("settings_get_all", "");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);

    for (auto& c : slow) {
        auto [status, body] = c->answer();
        EXPECT_EQ(status, 408);
        EXPECT_EQ(Json::parse(body, nullptr, false), "Request timed out");
        EXPECT_TRUE(c->closed_by_server());
    }
    // These clients sent nothing and must be closed without any answer; a 408 would leave a byte
    // to read and make this false.
    for (auto& c : idle) EXPECT_TRUE(c->closed_by_server());
}

// Built-in commands that fail inside answer like commands: a JSON failure
// text with status 400, not the exception's text with a 500.
TEST_F(BrowserBridgeTest, BuiltinFailuresAreFailureTexts) {
    const auto home = std::filesystem::current_path();
    const auto gone = dir.path() / "gone";
    // The folder has to exist to be entered and is removed only afterwards, leaving the process in
    // a working folder that is gone. The working folder belongs to the whole process, so the
    // bridge's thread is affected too.
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    auto resolved = invoke("plugin:path|resolve", R"({"paths":["a"]})");
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests in the removed folder.
    std::filesystem::current_path(home);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->status, 400);
    EXPECT_EQ(Json::parse(resolved->body), "The working folder is not available");

    const char* tmpdir = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer from getenv. The pointer is still compared
    // with null later, to tell an unset variable from an empty one.
    const std::string saved = tmpdir ? tmpdir : "";
    ::setenv("TMPDIR", (dir.path() / "missing").c_str(), 1);
    auto temp = invoke("plugin:path|resolve_directory", R"({"directory":"Temp"})");
    if (tmpdir) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    ASSERT_TRUE(temp);
    EXPECT_EQ(temp->status, 400);
    EXPECT_EQ(Json::parse(temp->body), "Command plugin:path|resolve_directory failed");
    // httplib can report an exception that escaped a handler in this header; its absence shows
    // that the failure was caught earlier.
    EXPECT_FALSE(temp->has_header("EXCEPTION_WHAT"));
}

TEST(BridgeToken, RandomAndComparedWhole) {
    const std::string a = random_token(), b = random_token();
    // 64 hexadecimal digits stand for 32 bytes, so two equal tokens in a row are practically
    // impossible.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, b);
    EXPECT_TRUE(constant_time_equal(a, a));
    EXPECT_FALSE(constant_time_equal(a, b));
    // A prefix one character short must not match, and neither must an empty string, so the
    // lengths count as well as the characters.
    EXPECT_FALSE(constant_time_equal(a, a.substr(0, 63)));
    EXPECT_FALSE(constant_time_equal("", a));
}

}  // namespace
}  // namespace corvello::shell
