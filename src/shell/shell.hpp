#pragma once
// The desktop shell as the program puts it together at start-up: register
// the components, set the start-up hook and the command handler, then run
// with the application context, in the native window or as the browser bridge.
#include "shell/bridge.hpp"
#include "shell/config.hpp"

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace corvello::shell {

// The components whose built-in command groups the shell carries besides its own.
enum class Plugin { Opener, Updater };

struct RunOptions {
    bool serve = false;  // the browser bridge instead of the window
    int port = 0;
    std::filesystem::path data_folder;  // the window answers later starts of this folder
};

class Builder {
public:
    Builder& plugin(Plugin p);
    // Runs once, after the window exists and before any command is delivered.
    Builder& setup(std::function<void()> hook);
    Builder& invoke_handler(CommandHandler handler);

    // Runs the event loop (or the browser bridge) until the end; the exit code.
    int run(AppContext context, const RunOptions& options) const;

private:
    std::set<std::string> plugin_groups_;
    std::function<void()> setup_;
    CommandHandler handler_;
};

// Builds the context on a thread with an 8 MiB stack and waits for it.
// On failure writes the message to standard error and exits with 101.
AppContext build_context_on_startup_thread();

// Another program holds the data folder: bring its window to the front where
// the session bus allows, else show `text` in a dialog (nothing without a
// display; the caller has written it on standard error).
void show_running_window(const AppContext& context, const std::filesystem::path& data_folder,
                         const std::string& text);

// The native window: GTK + WebKitGTK (desktop.cpp).
int run_desktop(const AppContext& context, const std::filesystem::path& data_folder,
                const std::function<void()>& setup_hook, const CommandHandler& handler);

}  // namespace corvello::shell
