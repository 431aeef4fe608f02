// The settings commands through the dispatcher against the same statements
// run bare with the SQLite C interface on the same connection. Each iteration
// runs both, in alternating order, so checkpoints, cache state and the load of
// the machine fall on both sides alike; the ratio is the dispatcher's cost.
//
//   build/bench/corvello_bench [--benchmark_repetitions=5]
#include "db/database.hpp"
#include "dispatch/registry.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace corvello;
using namespace corvello::bench;

constexpr const char* kSelect = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";
constexpr int kKeys = 20;

// What the page sends to settings_set_multiple: 20 keys.
Json write_args() {
    Json map = Json::object();
    // Counting from 100 keeps every key at three digits, so the keys run from bench_key_100 with
    // "value 0" to bench_key_119 with "value 19".
    for (int i = 0; i < kKeys; ++i) map["bench_key_" + std::to_string(100 + i)] = "value " + std::to_string(i);
    return Json{{"settings", map}};
}

// Prepares and finalizes on every call, so the bare time includes compiling the SQL. The key must
// already have a row: an empty result steps to SQLITE_DONE, and check then aborts the run.
std::string bare_get(sqlite3* db, const std::string& key) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, kSelect, -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(s), SQLITE_ROW);
    // The text pointer belongs to the statement and dies with it, so the bytes are copied out
    // before the finalize.
    std::string value(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    return value;
}

// One statement, prepared once per call, serves every pair, and one transaction holds them all, so
// 20 pairs cost a single commit.
void bare_set_multiple(sqlite3* db, const std::map<std::string, std::string>& pairs) {
    check(sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, kUpsert, -1, &s, nullptr), SQLITE_OK);
    for (const auto& [k, v] : pairs) {
        // A statement that has been stepped must be reset before SQLite accepts new bindings. On
        // the first pass this changes nothing.
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(s), SQLITE_DONE);
    }
    sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Reports both mean times per call and their ratio.
template <class Dispatch, class Bare>
void paired(benchmark::State& st, Dispatch&& dispatch, Bare&& bare) {
    // The iteration number from run_paired is dropped because each iteration repeats the same
    // work.
    const auto t = run_paired(st, [&](std::size_t) { dispatch(); }, [&](std::size_t) { bare(); });
    st.counters["dispatch_ns"] = t.dispatch_ns;
    st.counters["bare_ns"] = t.bare_ns;
    // This divides the two means instead of averaging per-iteration ratios: 3000 ns against 2000
    // ns gives 1.50.
    st.counters["ratio"] = t.dispatch_ns / t.bare_ns;
}

void settings_get(benchmark::State& st) {
    sqlite3* db = g_state->conn.handle();
    const std::string key = "invoice_footer_note";
    // Built once outside the timed calls, so making the JSON arguments counts for neither side.
    const CallArgs args{Json{{"key", key}}, false};
    paired(
        st,
        [&] {
            Reply r = handle_command(*g_state, "settings_get", args);
            // A failed command may return early and look fast, so it ends the run instead of
            // entering the mean.
            if (!r.ok) std::abort();
            benchmark::DoNotOptimize(r);
        },
        [&] { benchmark::DoNotOptimize(bare_get(db, key)); });
}

void settings_set_multiple(benchmark::State& st) {
    sqlite3* db = g_state->conn.handle();
    const CallArgs args{write_args(), false};
    std::map<std::string, std::string> pairs;
    // The pairs are copied from the command's own arguments, so both sides write the same 20 keys
    // and values.
    for (const auto& [k, v] : args.value["settings"].items()) pairs[k] = v.get<std::string>();
    paired(
        st,
        [&] {
            Reply r = handle_command(*g_state, "settings_set_multiple", args);
            if (!r.ok) std::abort();
            benchmark::DoNotOptimize(r);
        },
        [&] { bare_set_multiple(db, pairs); });
}

BENCHMARK(settings_get);
BENCHMARK(settings_set_multiple);

// The console table, then one ratio line per benchmark: the mean over
// repetitions when there are several, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            // Keeps single runs and the mean aggregate; others, such as median and stddev, would
            // distort the figure.
            if (run.run_type != Run::RT_Iteration && !mean) continue;
            auto it = run.counters.find("ratio");
            if (it == run.counters.end()) continue;
            // Keyed by the bare function name, which is what main passes to print_ratio.
            auto& r = ratios_[run.run_name.function_name];
            if (mean) r.mean = it->second.value;
            r.sum += run.run_type == Run::RT_Iteration ? it->second.value : 0;
            r.runs += run.run_type == Run::RT_Iteration;
        }
    }
    void print_ratio(const std::string& name, double target) const {
        auto it = ratios_.find(name);
        // A benchmark left out by a filter has no entry and prints no line.
        if (it == ratios_.end()) return;
        const auto& r = it->second;
        // A mean of 0 says no aggregate arrived. When only aggregates are reported, runs stays 0,
        // but the mean is then set and the division is not reached.
        const double ratio = r.mean > 0 ? r.mean : r.sum / r.runs;
        // The unrounded ratio is compared, so 2.004 against 2.0 prints as 2.00 and still says
        // MISSED. A miss does not change the exit code.
        std::printf("ratio dispatch/bare %s: %.2f (target <= %.1f%s)\n", name.c_str(), ratio, target,
                    ratio <= target ? "" : ", MISSED");
    }

private:
    struct Ratio {
        double mean = 0, sum = 0;
        int runs = 0;
    };
    std::map<std::string, Ratio> ratios_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Must come before the benchmarks run, since they take their connection from g_state, which
    // this call fills.
    const auto dir = open_bench_database();
    if (dir.empty()) return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.print_ratio("settings_get", 2.0);
    reporter.print_ratio("settings_set_multiple", 1.3);
    benchmark::Shutdown();

    close_bench_database(dir);
    return 0;
}
