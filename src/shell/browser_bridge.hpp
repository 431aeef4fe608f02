#pragma once
// The browser bridge: the compiled-in page and POST /invoke/<command> over
// HTTP on 127.0.0.1, for running the user interface in a real browser.
// Every /invoke needs the per-launch token; a foreign Host or Origin is
// refused whatever the request.
#include "shell/bridge.hpp"
#include "shell/config.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}

namespace corvello::shell {

// What one client may take of the bridge. Tests shorten the times.
struct BridgeLimits {
    std::size_t max_body = 64 * 1024 * 1024;      // any request body, chunked or not
    std::chrono::milliseconds request_time{10'000};  // head and body of one request
    std::chrono::milliseconds idle_time{2'000};      // an open connection between requests
    std::chrono::milliseconds write_time{5'000};     // a client that stops reading its answer
    std::size_t max_connections = 512;               // served at once; more wait their turn
};

class BridgeServer;

class BrowserBridge {
public:
    BrowserBridge(const AppContext& context, CommandHandler handler, std::string token, BridgeLimits limits = {});
    ~BrowserBridge();

    // Binds 127.0.0.1:<port> (0 picks a free port); the bound port, or -1.
    int bind(int port);
    // Serves until stop(); false when the server could not run.
    bool listen();
    void stop();

    int port() const { return port_; }
    const std::string& token() const { return token_; }
    // The page's address with the token: http://127.0.0.1:<port>/?token=<token>
    std::string page_url() const;

private:
    struct Refusal {
        int status;
        std::string text;
    };

    void install_routes();
    bool host_allowed(const std::string& host) const;
    bool origin_allowed(const std::string& origin) const;
    // Why a request is turned away on its head alone, before any body is read.
    std::optional<Refusal> refusal(const httplib::Request& req) const;
    void invoke(const httplib::Request& req, httplib::Response& res, const std::string& body);

    const AppContext& ctx_;
    CommandHandler handler_;
    std::string token_;
    Builtins builtins_;
    std::vector<bool> sound_;  // per compiled-in file: its bytes decode
    BridgeLimits limits_;
    std::unique_ptr<BridgeServer> server_;
    std::mutex builtins_calls_;  // the shell's built-in commands, one at a time as in the window
    int port_ = -1;
};

// The whole --serve mode: runs the start-up hook, binds, prints the page's
// address as the one line on standard output, serves. Returns the exit code.
int run_browser_bridge(const AppContext& context, const std::function<void()>& setup_hook,
                       const CommandHandler& handler, int port);

}  // namespace corvello::shell
