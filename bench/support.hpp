#pragma once
// What the benchmarks of commands against bare SQLite share: the database in
// a fresh folder, and the paired timing of one dispatched call against the
// same work done bare with the C interface on the same connection.
#include "db/database.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace corvello::bench {

inline std::unique_ptr<DbState> g_state;

// Aborts with the engine's message unless a bare call answered `expected`.
inline void check(int rc, int expected) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(g_state->conn.handle()));
        std::abort();
    }
}

template <class F>
double timed(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

struct PairedTimes {
    double dispatch_ns = 0;  // mean per call
    double bare_ns = 0;
};

// Runs the dispatched call and the bare one once per iteration, in
// alternating order, so checkpoints, cache state and the load of the machine
// fall on both sides alike. Both are given the iteration's number.
template <class Dispatch, class Bare>
PairedTimes run_paired(benchmark::State& st, Dispatch&& dispatch, Bare&& bare) {
    double dispatch_ns = 0, bare_ns = 0;
    bool dispatch_first = true;
    std::size_t i = 0;
    for (auto _ : st) {
        if (dispatch_first) {
            dispatch_ns += timed([&] { dispatch(i); });
            bare_ns += timed([&] { bare(i); });
        } else {
            bare_ns += timed([&] { bare(i); });
            dispatch_ns += timed([&] { dispatch(i); });
        }
        dispatch_first = !dispatch_first;
        ++i;
    }
    const double n = static_cast<double>(st.iterations());
    return {dispatch_ns / n, bare_ns / n};
}

// Memory-backed by default: the disk's flush time is the same on both sides
// and would only hide the dispatcher's share. CORVELLO_BENCH_DIR overrides.
inline std::filesystem::path bench_parent() {
    if (const char* dir = std::getenv("CORVELLO_BENCH_DIR"); dir && *dir) return dir;
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Opens g_state on a new database in a fresh folder and answers the folder,
// or an empty path after saying why it could not be made.
inline std::filesystem::path open_bench_database() {
    std::string templ = (bench_parent() / "corvello-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
        std::perror(templ.c_str());
        return {};
    }
    const std::filesystem::path dir = templ;
    std::printf("database in %s\n", dir.c_str());
    g_state = std::make_unique<DbState>(db::open_database_at(dir / "corvello.db"));
    return dir;
}

inline void close_bench_database(const std::filesystem::path& dir) {
    g_state.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace corvello::bench
