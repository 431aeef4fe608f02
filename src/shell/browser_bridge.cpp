#include "shell/browser_bridge.hpp"

#include "shell/token.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <cstdio>

namespace corvello::shell {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::size_t kMaxBody = 64 * 1024 * 1024;

void json_answer(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, kJson);
}

// The command of an /invoke path, or "" for any other path.
std::string invoked_command(const httplib::Request& req) {
    constexpr std::string_view prefix = "/invoke/";
    if (!req.path.starts_with(prefix)) return {};
    return req.path.substr(prefix.size());
}

}  // namespace

BrowserBridge::BrowserBridge(const AppContext& context, CommandHandler handler, std::string token)
    : ctx_(context),
      handler_(std::move(handler)),
      token_(std::move(token)),
      builtins_(context, nullptr),
      server_(std::make_unique<httplib::Server>()) {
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
        Reply reply;
        {
            std::lock_guard lock(calls_);
            reply = route_call(builtins_, handler_, command, call_args(std::move(value)), Caller{true, "main"});
        }
        if (reply.ok) json_answer(res, 200, reply.text);
        else json_answer(res, 400, reply.rejection_json());
    });

    auto serve_asset = [this](const httplib::Request& req, httplib::Response& res) {
        const Asset* asset = find_asset(*ctx_.assets, req.path);
        std::optional<std::string> body = asset ? decompress(*asset) : std::nullopt;
        if (!body) {
            res.status = 500;
            res.set_content("The compiled-in files are damaged", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(std::move(*body), std::string(media_type(asset->key)));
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
