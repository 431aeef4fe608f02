// The built program, run as a user would start it: a database that cannot
// be opened ends the process with code 101 and the reason on standard error.
#include "support.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace corvello::testing {
namespace {

struct Exit {
    int code = -1;  // -1: still running when the time ran out, or killed
    std::string stderr_text;
};

// Runs the program with the given data home and no display; the browser
// bridge opens the database before it serves, so a failing database ends the
// process before any window or socket is needed.
Exit run_program(const std::string& bin, const std::filesystem::path& data_home, const std::filesystem::path& scratch) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view kv(*e);
        auto name = kv.substr(0, kv.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XDG_DATA_HOME" || name == "XDG_CACHE_HOME" ||
            name == "XDG_CONFIG_HOME")
            continue;
        env.emplace_back(kv);
    }
    env.push_back("XDG_DATA_HOME=" + data_home.string());
    env.push_back("XDG_CACHE_HOME=" + (scratch / "cache").string());
    env.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {bin, "--serve", "--port", "0"};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    const auto err_path = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("could not start " + bin);

    Exit result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) result.code = WEXITSTATUS(status);
    std::ifstream in(err_path);
    std::ostringstream text;
    text << in.rdbuf();
    result.stderr_text = text.str();
    return result;
}

class StartupExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("CORVELLO_BIN");
        if (!bin || !*bin) GTEST_SKIP() << "CORVELLO_BIN is not set";
        bin_ = bin;
    }
    std::string bin_;
    TempDir dir;
};

TEST_F(StartupExitTest, DatabaseFailuresExitWith101AndTheMessage) {
    // A data home whose database file holds text.
    auto garbage_home = dir.path() / "garbage";
    std::filesystem::create_directories(garbage_home / "com.corvello.desktop");
    {
        std::ofstream f(garbage_home / "com.corvello.desktop" / "corvello.db");
        for (int i = 0; i < 64; ++i) f << "not a database, only text; ";
    }
    // A data home that is a regular file, so the data directory cannot be made.
    auto file_home = dir.path() / "file-home";
    std::ofstream(file_home) << "x";

    const std::pair<std::filesystem::path, std::string> cases[] = {
        {garbage_home, "Could not set pragmas: file is not a database"},
        {file_home, "Could not create app data dir: Not a directory"},
    };
    for (const auto& [home, message] : cases) {
        auto exit = run_program(bin_, home, dir.path());
        EXPECT_EQ(exit.code, 101) << message << "\n" << exit.stderr_text;
        EXPECT_NE(exit.stderr_text.find(message), std::string::npos) << exit.stderr_text;
    }
}

}  // namespace
}  // namespace corvello::testing
