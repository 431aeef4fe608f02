// The built program, run as a user would start it: a database that cannot
// be opened ends the process with code 101 and the reason on standard error;
// a second program on a data folder already in use ends with code 3.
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

// Starts `--serve` with the given data home and no display; its standard
// output and error go to `name`.out and `name`.err under `scratch`. The
// browser bridge opens the database before it serves, so a failing database
// ends the process before any window or socket is needed.
pid_t start_program(const std::string& bin, const std::filesystem::path& data_home,
                    const std::filesystem::path& scratch, const std::string& name) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view kv(*e);
        auto var = kv.substr(0, kv.find('='));
        if (var == "DISPLAY" || var == "WAYLAND_DISPLAY" || var == "XDG_DATA_HOME" || var == "XDG_CACHE_HOME" ||
            var == "XDG_CONFIG_HOME")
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

    const auto out_path = scratch / (name + ".out");
    const auto err_path = scratch / (name + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("could not start " + bin);
    return pid;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to 30 s for the process to end; SIGKILL after that.
Exit wait_exit(pid_t pid, const std::filesystem::path& err_path) {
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
    result.stderr_text = read_text(err_path);
    return result;
}

Exit run_program(const std::string& bin, const std::filesystem::path& data_home, const std::filesystem::path& scratch,
                 const std::string& name = "run") {
    return wait_exit(start_program(bin, data_home, scratch, name), scratch / (name + ".err"));
}

// A serving program: started, and its address printed.
class Server {
public:
    Server(const std::string& bin, const std::filesystem::path& data_home, const std::filesystem::path& scratch,
           const std::string& name)
        : pid_(start_program(bin, data_home, scratch, name)), out_(scratch / (name + ".out")) {}
    ~Server() { kill_now(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Whether it printed its address within 30 s (and still runs).
    bool serving() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (read_text(out_).find("http://127.0.0.1:") != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void kill_now() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_;
    std::filesystem::path out_;
};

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

TEST_F(StartupExitTest, ASecondStartOnTheSameFolderIsRefusedWithItsOwnCode) {
    const auto home = dir.path() / "shared";
    const auto folder = home / "com.corvello.desktop";
    Server first(bin_, home, dir.path(), "first");
    ASSERT_TRUE(first.serving()) << read_text(dir.path() / "first.err");

    auto second = run_program(bin_, home, dir.path(), "second");
    EXPECT_EQ(second.code, 3) << second.stderr_text;
    EXPECT_NE(second.stderr_text.find("Corvello is already running with this data folder (" + folder.string() + ")"),
              std::string::npos)
        << second.stderr_text;
    EXPECT_TRUE(read_text(dir.path() / "second.out").empty());

    // Another folder is another program's.
    Server other(bin_, dir.path() / "other", dir.path(), "other");
    EXPECT_TRUE(other.serving()) << read_text(dir.path() / "other.err");
}

TEST_F(StartupExitTest, AFolderLeftByAKilledProgramStartsAgain) {
    const auto home = dir.path() / "killed";
    {
        Server first(bin_, home, dir.path(), "first");
        ASSERT_TRUE(first.serving()) << read_text(dir.path() / "first.err");
        first.kill_now();  // SIGKILL: no clean-up runs
    }
    ASSERT_TRUE(std::filesystem::exists(home / "com.corvello.desktop" / "corvello.lock"));
    Server again(bin_, home, dir.path(), "again");
    EXPECT_TRUE(again.serving()) << read_text(dir.path() / "again.err");
}

}  // namespace
}  // namespace corvello::testing
