// The access check itself, timed apart from any command: what the
// dispatcher does for a call of a signed-in page before the command runs
// (and again under each lock the command takes).
//
//   build/bench/corvello_access_bench [--benchmark_repetitions=5]
//
// kept_session: the session answered from memory (the usual case: nothing
// was committed since the last call); data_version: the look at whether
// anything was committed, alone; read_session: the session read from the
// database, as after every commit.
#include "dispatch/access.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace corvello;
using namespace corvello::bench;

const std::optional<std::string> kToken = std::string("access-bench");

void kept_session(benchmark::State& st) {
    auto lock = db::lock(*g_state);
    for (auto _ : st) {
        Caller caller = resolve_caller(lock.conn(), g_state->sessions, kToken);
        auto refused = refusal(lock.conn(), caller, Access::manager);
        if (refused) std::abort();
        benchmark::DoNotOptimize(caller);
    }
}

void data_version(benchmark::State& st) {
    auto lock = db::lock(*g_state);
    for (auto _ : st) benchmark::DoNotOptimize(lock.conn().data_version());
}

void read_session(benchmark::State& st) {
    auto lock = db::lock(*g_state);
    for (auto _ : st) {
        Caller caller = resolve_caller(lock.conn(), kToken);
        if (!caller.signed_in()) std::abort();
        benchmark::DoNotOptimize(caller);
    }
}

BENCHMARK(kept_session);
BENCHMARK(data_version);
BENCHMARK(read_session);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto dir = open_bench_database();
    if (dir.empty()) return 1;
    g_state->conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('m', 'x', 'M', 'manager')");
    g_state->conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))",
                          g_state->conn.last_insert_rowid(), *kToken);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_bench_database(dir);
    return 0;
}
