// A build without the desktop shell has the browser bridge only.
#include "shell/shell.hpp"

#include <cstdio>

namespace corvello::shell {

int run_desktop(const AppContext&, const std::filesystem::path&, const std::function<void()>&,
                const CommandHandler&) {
    std::fprintf(stderr, "error while running the application: this build has no desktop window; use --serve\n");
    return 101;
}

void show_running_window(const AppContext&, const std::filesystem::path&, const std::string&) {}

}  // namespace corvello::shell
