// Cold start to the page's first frame, and the memory of the whole program
// (PSS summed over the shell and WebKit's processes), for Corvello and for a
// bare WebKitGTK window showing an empty page, side by side in one run. The
// bare window runs twice: with WebKit's defaults, the window's own drawing
// mode, and without GPU compositing (what WEBKIT_DISABLE_COMPOSITING_MODE=1
// gives the window), which shows what compositing itself costs.
// Runs need a display (bench/run-startup.sh starts one under Xvfb).
//
//   build/bench/corvello_startup_bench <corvello> <bare_webview> [rounds]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Sample {
    double start_ms = 0;  // launch to first frame
    double shell_ms = 0;  // launch to the page's navigation start
    double pss_mib = 0;   // the process tree, a second after the first frame
};

// Every process below pid (WebKit's web and network processes among them).
std::set<pid_t> process_tree(pid_t top) {
    std::map<pid_t, pid_t> parent;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid;
        rest >> state >> ppid;
        parent[std::stoi(name)] = ppid;
    }
    std::set<pid_t> tree{top};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : parent)
            if (tree.contains(ppid) && tree.insert(pid).second) grew = true;
    }
    return tree;
}

double pss_mib(pid_t top) {
    double kib = 0;
    for (pid_t pid : process_tree(top)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);)
            if (line.starts_with("Pss:")) kib += std::strtod(line.c_str() + 4, nullptr);
    }
    return kib / 1024.0;
}

Sample launch(const std::string& program, const fs::path& home, bool corvello, const char* arg = nullptr) {
    for (const char* dir : {"data", "cache", "config"}) fs::create_directories(home / dir);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const auto started = Clock::now();
    const double started_epoch_ms =
        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        if (corvello) setenv("CORVELLO_REPORT_FIRST_FRAME", "1", 1);
        execl(program.c_str(), program.c_str(), arg, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    Sample s;
    while (text.find("first-frame") == std::string::npos) {
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            throw std::runtime_error(program + " ended before its first frame");
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    s.start_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    // "first-frame <page clock ms> <navigation start, epoch ms>"
    std::istringstream line(text.substr(text.find("first-frame") + 11));
    double page_ms = 0, origin_ms = 0;
    if (line >> page_ms >> origin_ms) s.shell_ms = origin_ms - started_epoch_ms;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    s.pss_mib = pss_mib(pid);
    kill(-pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corvello> <bare_webview> [rounds]\n", argv[0]);
        return 2;
    }
    const std::string corvello = argv[1], bare = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    char templ[] = "/tmp/corvello-startup-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const fs::path home = templ;

    try {
        struct Side {
            const char* name;
            std::string program;
            bool corvello;
            const char* arg;
            std::vector<double> ms, shell_ms, mib;
        };
        std::vector<Side> sides = {{"corvello", corvello, true, nullptr, {}, {}, {}},
                                   {"bare webkit", bare, false, nullptr, {}, {}, {}},
                                   {"bare no comp", bare, false, "--no-compositing", {}, {}, {}}};
        // One unmeasured start each: the database and WebKit's folders exist
        // from then on, as on any start but the first.
        for (auto& side : sides) launch(side.program, home / side.name, side.corvello, side.arg);
        for (int i = 0; i < rounds; ++i) {
            // Rotate the order so drift in the machine's load falls on all.
            for (std::size_t k = 0; k < sides.size(); ++k) {
                Side& side = sides[(k + i) % sides.size()];
                Sample s = launch(side.program, home / side.name, side.corvello, side.arg);
                side.ms.push_back(s.start_ms);
                side.shell_ms.push_back(s.shell_ms);
                side.mib.push_back(s.pss_mib);
            }
        }
        const std::string heading = "median of " + std::to_string(rounds) + " starts";
        std::printf("%-28s", heading.c_str());
        for (const auto& side : sides) std::printf(" %12s", side.name);
        std::printf("\n%-28s", "start to first frame (ms)");
        for (const auto& side : sides) std::printf(" %12.0f", median(side.ms));
        std::printf("\n%-28s", "  of which before the page");
        for (const auto& side : sides) std::printf(" %12.0f", median(side.shell_ms));
        std::printf("\n%-28s", "PSS of all processes (MiB)");
        for (const auto& side : sides) std::printf(" %12.1f", median(side.mib));
        std::printf("\n");
        for (std::size_t k = 1; k < sides.size(); ++k)
            std::printf("against %-12s time %.2fx (target <= 1.20x), memory %.2fx (target <= 1.00x)\n", sides[k].name,
                        median(sides[0].ms) / median(sides[k].ms), median(sides[0].mib) / median(sides[k].mib));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fs::remove_all(home);
        return 1;
    }
    fs::remove_all(home);
    return 0;
}
