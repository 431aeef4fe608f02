// The browser bridge over loopback HTTP, as the page and hostile clients use it:
//   1. one keep-alive client making 1,000 calls of setup_has_users
//      (target: median <= 2 ms, no call over 10 ms);
//   2. 200 keep-alive clients writing settings in parallel for 20 s
//      (target: p99 <= 1 s, every answered write in the database);
//   3. a call made while four slow clients hold connections open
//      (target: answered within 100 ms).
//
//   build/bench/corvello_bridge_bench [seconds of parallel writing, default 20]
#include "shell/browser_bridge.hpp"
#include "shell/token.hpp"
#include "support.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's samples in the order they were taken. The
// index is p times the count, rounded down: 1000 samples at 0.5 give index 500, the 501st
// smallest. The clamp keeps p = 1 on the last sample, and no samples give 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Borrows the bridge, which has to outlive this and every client made from it, since each client
// reads the token there.
struct Bench {
    shell::BrowserBridge* bridge;
    int port;

    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
        c->set_keep_alive(true);
        c->set_read_timeout(30, 0);
        c->set_default_headers({{"Authorization", "Bearer " + bridge->token()}});
        return c;
    }
};

// Returns false only when a call fails. A missed target is just printed, so the later parts still
// run.
bool one_client(const Bench& b) {
    auto c = b.client();
    std::vector<double> times;
    // The client connects on its first request, so the first sample also carries the connection
    // set-up.
    for (int i = 0; i < 1000; ++i) {
        const auto start = Clock::now();
        auto res = c->Post("/invoke/setup_has_users", "", "application/json");
        times.push_back(ms_since(start));
        if (!res || res->status != 200) {
            std::printf("call %d failed\n", i);
            return false;
        }
    }
    const double median = percentile(times, 0.5), worst = *std::max_element(times.begin(), times.end());
    std::printf("1. one keep-alive client, 1000 calls: median %.3f ms, p99 %.3f ms, max %.3f ms  [%s]\n", median,
                percentile(times, 0.99), worst, median <= 2 && worst <= 10 ? "met" : "MISSED");
    return true;
}

bool parallel_writers(const Bench& b, int seconds) {
    constexpr int kClients = 200;
    // Sized before the threads start and never resized. Thread t touches only slot t of both
    // vectors, so they need no lock; the failure count is the one value the threads all write,
    // hence atomic.
    std::vector<std::vector<double>> times(kClients);
    std::vector<std::vector<std::string>> written(kClients);
    std::atomic<int> failures{0};
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            auto c = b.client();
            // The deadline is checked between calls, so a call begun just before it still runs to
            // its end and is counted.
            for (int n = 0; Clock::now() < until; ++n) {
                // Thread and call number make each key unique, as in bench_3_17, so no write can
                // hide the loss of another by overwriting the same row.
                const std::string key = "bench_" + std::to_string(t) + "_" + std::to_string(n);
                const std::string body = Json{{"key", key}, {"value", "v" + std::to_string(n)}}.dump();
                const auto start = Clock::now();
                auto res = c->Post("/invoke/settings_set", body, "application/json");
                // Failed calls are timed too, so a timeout shows up in the percentiles as well as
                // in the failure count.
                times[t].push_back(ms_since(start));
                if (res && res->status == 200) written[t].push_back(key);
                else ++failures;
            }
        });
    for (auto& th : threads) th.join();

    std::vector<double> all;
    std::size_t answered = 0, stored = 0;
    for (int t = 0; t < kClients; ++t) {
        all.insert(all.end(), times[t].begin(), times[t].end());
        answered += written[t].size();
        // Looks up only the writes answered with 200.
        for (const auto& key : written[t])
            if (db::query_value<std::string>(g_state->conn, "SELECT value FROM settings WHERE key = ?1", key)) ++stored;
    }
    const double p99 = percentile(all, 0.99);
    std::printf(
        "2. %d keep-alive writers for %d s: %zu calls (%.0f/s), %d failed; median %.2f ms, p99 %.2f ms, max %.2f ms; "
        "%zu of %zu answered writes stored  [%s]\n",
        kClients, seconds, all.size(), static_cast<double>(all.size()) / seconds, failures.load(),
        percentile(all, 0.5), p99, *std::max_element(all.begin(), all.end()), stored, answered,
        p99 <= 1000 && stored == answered && failures == 0 ? "met" : "MISSED");
    return true;
}

bool call_beside_slow_clients(const Bench& b) {
    std::vector<int> slow;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(b.port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        // A blank line would end the headers. This stops after one header, so the server is left
        // waiting for the rest of the request.
        const std::string head = "POST /invoke/setup_has_users HTTP/1.1\r\nX-Slow: 1\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process.
        [[maybe_unused]] auto n = ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let them take their places
    auto c = b.client();
    const auto start = Clock::now();
    auto res = c->Post("/invoke/setup_has_users", "", "application/json");
    const double took = ms_since(start);
    // Closed only after the timing, so the slow connections stay open for the whole measured call.
    for (int fd : slow) ::close(fd);
    std::printf("3. a call beside 4 slow clients: %s in %.3f ms  [%s]\n", res && res->status == 200 ? "answered" : "FAILED",
                took, res && res->status == 200 && took <= 100 ? "met" : "MISSED");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1 second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const auto dir = open_bench_database();
    if (dir.empty()) return 1;
    const shell::AppContext ctx = shell::build_app_context();
    shell::BrowserBridge bridge(
        ctx, [](std::string_view c, const CallArgs& a) { return handle_command(*g_state, c, a); },
        shell::random_token());
    // Port 0 lets the system pick a free port, which the clients need before they can be built.
    const int port = bridge.bind(0);
    if (port <= 0) return 1;
    std::thread server([&] { bridge.listen(); });
    const Bench b{&bridge, port};
    // Stops at the first part that returns false, and the exit code follows from that, not from
    // the targets.
    const bool ok = one_client(b) && parallel_writers(b, seconds) && call_beside_slow_clients(b);
    // Stop comes before join because the server thread ends only when listen returns. The database
    // closes last, as the command handler uses it.
    bridge.stop();
    server.join();
    close_bench_database(dir);
    return ok ? 0 : 1;
}
