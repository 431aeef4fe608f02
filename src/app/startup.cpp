// The program's start-up: put the shell together, build the application
// context on its own thread, then run the window (or the browser bridge)
// until it closes.
#include "app/startup.hpp"

#include "db/database.hpp"
#include "db/folder_lock.hpp"
#include "dispatch/registry.hpp"
#include "shell/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace corvello {

namespace {

// Held until the process ends; declared first, so it outlives the database.
std::unique_ptr<db::FolderLock> folder_lock;

// Registered by the start-up hook before any command can arrive.
std::unique_ptr<DbState> app_state;

void setup_hook() {
    try {
        app_state = std::make_unique<DbState>(db::open_database());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(101);
    }
}

Reply command_handler(std::string_view command, const CallArgs& args) {
    return handle_command(*app_state, command, args);
}

constexpr const char* usage = "usage: %s [--serve [--port N]]\n";

void print_help(const char* program) {
    std::printf(usage, program);
    std::printf(
        "\n"
        "Point of sale and back office for businesses that charge GST.\n"
        "Without options, opens the application window.\n"
        "\n"
        "  --serve     serve the application page on 127.0.0.1 instead, and print\n"
        "              its address (with its access token)\n"
        "  --port N    the port for --serve; 0, the default, takes a free one\n"
        "  --help      show this text\n"
        "\n"
        "Data: $XDG_DATA_HOME/com.corvello.desktop/corvello.db\n"
        "      (by default under ~/.local/share); one program at a time per data folder\n"
        "\n"
        "Exit status: 0 when the window is closed, 2 for unknown options,\n"
        "3 when Corvello is already running with this data folder,\n"
        "101 when start-up fails (the reason on standard error).\n");
}

bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) return true;
    return false;
}

bool parse_options(int argc, char** argv, shell::RunOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--serve") {
            options.serve = true;
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            if (*end || port < 0 || port > 65535) return false;
            options.port = static_cast<int>(port);
        } else {
            return false;
        }
    }
    return true;
}

// Takes the data folder for this process; false when another program has it.
// A folder that cannot be made or locked ends the start like a database
// that cannot be opened.
bool take_data_folder(std::filesystem::path& folder) {
    try {
        folder = db::resolve_database_path().parent_path();
        folder_lock = std::make_unique<db::FolderLock>(folder);
        return folder_lock->held();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(101);
    }
}

}  // namespace

int run_application(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "corvello";
    if (asks_for_help(argc, argv)) {
        print_help(program);
        return 0;
    }
    shell::RunOptions options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr, usage, program);
        return 2;
    }
    shell::Builder builder;
    builder.plugin(shell::Plugin::Opener)
        .plugin(shell::Plugin::Updater)
        .setup(setup_hook)
        .invoke_handler(command_handler);
    shell::AppContext context = shell::build_context_on_startup_thread();
    std::filesystem::path folder;
    if (!take_data_folder(folder)) {
        const auto text = db::already_running_text(context.config.identity.product_name, folder);
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!options.serve) shell::show_running_window(context, folder, text);
        return db::kExitAlreadyRunning;
    }
    options.data_folder = folder;
    return builder.run(std::move(context), options);
}

}  // namespace corvello
