#include "shell/browser_bridge.hpp"

#include "shell/token.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

namespace corvello::shell {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

void json_answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, kJson);
}

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The q value among an Accept-Encoding entry's parameters ("q=0.5"); 1 when
// absent, 0 when unreadable.
double quality(std::string_view params) {
    while (!params.empty()) {
        const auto semicolon = params.find(';');
        const std::string_view param = trim(params.substr(0, semicolon));
        params = semicolon == std::string_view::npos ? std::string_view() : params.substr(semicolon + 1);
        if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') continue;
        const std::string_view value = trim(param.substr(2));
        double q = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), q);
        return error == std::errc() && end == value.data() + value.size() ? q : 0;
    }
    return 1;
}

// The command of an /invoke path, or "" for any other path.
std::string invoked_command(const httplib::Request& req) {
    constexpr std::string_view prefix = "/invoke/";
    if (!req.path.starts_with(prefix)) return {};
    return req.path.substr(prefix.size());
}

// Whether an Accept-Encoding value admits Brotli: "br" or "*" listed with a
// quality above zero ("br;q=0" refuses it, and an explicit "br" entry wins
// over "*").
bool accepts_brotli(std::string_view accept) {
    std::optional<bool> br, any;
    while (!accept.empty()) {
        const auto comma = accept.find(',');
        std::string_view entry = accept.substr(0, comma);
        accept = comma == std::string_view::npos ? std::string_view() : accept.substr(comma + 1);
        const auto semicolon = entry.find(';');
        std::string coding(trim(entry.substr(0, semicolon)));
        std::transform(coding.begin(), coding.end(), coding.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool wanted = semicolon == std::string_view::npos || quality(entry.substr(semicolon + 1)) > 0;
        if (coding == "br") br = wanted;
        else if (coding == "*") any = wanted;
    }
    return br.value_or(any.value_or(false));
}

// Sends bytes as the body exactly as they are: a provider of known length is
// never compressed by httplib. `owner` keeps the bytes alive until sent.
void send_unchanged(httplib::Response& res, const std::string& type, std::string_view bytes,
                    std::shared_ptr<const void> owner = nullptr) {
    if (bytes.empty()) {  // a provider needs a length above zero
        res.set_content(std::string(), type);
        return;
    }
    res.set_content_provider(bytes.size(), type,
                             [bytes, owner](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(bytes.data() + offset, length);
                             });
}

}  // namespace

BrowserBridge::BrowserBridge(const AppContext& context, CommandHandler handler, std::string token)
    : ctx_(context),
      handler_(std::move(handler)),
      token_(std::move(token)),
      builtins_(context, nullptr),
      server_(std::make_unique<httplib::Server>()) {
    // Checked once here, so the stored bytes can go out later undecoded.
    for (const Asset& a : ctx_.assets->files) sound_.push_back(decompress(a).has_value());
    server_->new_task_queue = [] { return new httplib::ThreadPool(4); };
    server_->set_payload_max_length(kMaxBody);
    install_routes();
}

BrowserBridge::~BrowserBridge() = default;

int BrowserBridge::bind(int port) {
    if (port == 0) port_ = server_->bind_to_any_port("127.0.0.1");
    else port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    return port_;
}

bool BrowserBridge::listen() { return server_->listen_after_bind(); }

void BrowserBridge::stop() { server_->stop(); }

std::string BrowserBridge::page_url() const { return fmt::format("http://127.0.0.1:{}/?token={}", port_, token_); }

bool BrowserBridge::host_allowed(const std::string& host) const {
    return host == fmt::format("127.0.0.1:{}", port_) || host == fmt::format("localhost:{}", port_);
}

bool BrowserBridge::origin_allowed(const std::string& origin) const {
    return origin == fmt::format("http://127.0.0.1:{}", port_) || origin == fmt::format("http://localhost:{}", port_);
}

void BrowserBridge::install_routes() {
    // A foreign Host (a name rebound to this address) or a foreign Origin
    // (another site's page) is refused before any route runs.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const bool host_ok = host_allowed(req.get_header_value("Host"));
        const bool origin_ok = !req.has_header("Origin") || origin_allowed(req.get_header_value("Origin"));
        if (host_ok && origin_ok) return httplib::Server::HandlerResponse::Unhandled;
        std::string command = invoked_command(req);
        if (!command.empty()) json_answer(res, 403, json_string(acl_refusal(command)));
        else {
            res.status = 403;
            res.set_content("Forbidden", "text/plain");
        }
        return httplib::Server::HandlerResponse::Handled;
    });

    server_->Post(R"(/invoke/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string command = req.matches[1];
        const std::string auth = req.get_header_value("Authorization");
        constexpr std::string_view bearer = "Bearer ";
        if (!auth.starts_with(bearer) || !constant_time_equal(std::string_view(auth).substr(bearer.size()), token_)) {
            json_answer(res, 401, json_string("Missing or wrong bridge token"));
            return;
        }
        Json value;  // an empty body: no arguments object
        if (!req.body.empty()) {
            value = Json::parse(req.body, nullptr, false);
            if (value.is_discarded()) {
                json_answer(res, 400, json_string(fmt::format("The body of {} is not JSON", command)));
                return;
            }
        }
        CallArgs args = call_args(std::move(value));
        if (req.has_header("X-Session-Token")) args.session = req.get_header_value("X-Session-Token");
        Reply reply;
        {
            std::lock_guard lock(calls_);
            reply = route_call(builtins_, handler_, command, args, CallSource{true, "main"});
        }
        if (reply.ok) json_answer(res, 200, reply.text);
        else json_answer(res, 400, reply.rejection_json());
    });

    // The files are stored Brotli-compressed: a client that takes Brotli gets
    // the stored bytes as they are, any other the decompressed bytes. Both go
    // out through a provider of known length, which httplib sends unchanged
    // (it would otherwise compress every text body again on each request).
    auto serve_asset = [this](const httplib::Request& req, httplib::Response& res) {
        const Asset* asset = find_asset(*ctx_.assets, req.path);
        if (!asset || !sound_[asset - ctx_.assets->files.data()]) {
            res.status = 500;
            res.set_content("The compiled-in files are damaged", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Vary", "Accept-Encoding");
        const std::string type(media_type(asset->key));
        if (accepts_brotli(req.get_header_value("Accept-Encoding"))) {
            res.set_header("Content-Encoding", "br");
            send_unchanged(res, type, {reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size()});
        } else {
            auto text = std::make_shared<const std::string>(decompress(*asset).value());
            send_unchanged(res, type, *text, text);
        }
    };
    server_->Get(R"(/.*)", serve_asset);
}

int run_browser_bridge(const AppContext& context, const std::function<void()>& setup_hook,
                       const CommandHandler& handler, int port) {
    setup_hook();
    BrowserBridge bridge(context, handler, random_token());
    if (bridge.bind(port) < 0) {
        std::fprintf(stderr, "failed to start the browser bridge: cannot listen on 127.0.0.1:%d\n", port);
        return 101;
    }
    std::printf("%s\n", bridge.page_url().c_str());
    std::fflush(stdout);
    return bridge.listen() ? 0 : 101;
}

}  // namespace corvello::shell
