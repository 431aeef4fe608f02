#pragma once
// The browser bridge: the compiled-in page and POST /invoke/<command> over
// HTTP on 127.0.0.1, for running the user interface in a real browser.
// Every /invoke needs the per-launch token; a foreign Host or Origin is
// refused whatever the request.
#include "shell/bridge.hpp"
#include "shell/config.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace corvello::shell {

class BrowserBridge {
public:
    BrowserBridge(const AppContext& context, CommandHandler handler, std::string token);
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
    void install_routes();
    bool host_allowed(const std::string& host) const;
    bool origin_allowed(const std::string& origin) const;

    const AppContext& ctx_;
    CommandHandler handler_;
    std::string token_;
    Builtins builtins_;
    std::vector<bool> sound_;  // per compiled-in file: its bytes decode
    std::unique_ptr<httplib::Server> server_;
    std::mutex calls_;  // one command at a time, as in the window
    int port_ = -1;
};

// The whole --serve mode: runs the start-up hook, binds, prints the page's
// address as the one line on standard output, serves. Returns the exit code.
int run_browser_bridge(const AppContext& context, const std::function<void()>& setup_hook,
                       const CommandHandler& handler, int port);

}  // namespace corvello::shell
