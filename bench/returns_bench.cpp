// Returning an n-line sale twice and reading it back, for n = 4,000 and
// n = 16,000, through the dispatcher. Each step must cost about n: the
// ratio of the two sizes is printed at the end (linear gives about 4; the
// target is at most 6 for each step).
//
//   build/bench/corvello_returns_bench
#include "dispatch/registry.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;

// setup stores it in the sessions table and dispatch sends it with each call, so the two must stay
// the same.
constexpr const char* kToken = "bench-session";

// Nanoseconds per step, used first for the sums over the iterations and then for their means.
struct Steps {
    double first_return_ns = 0;
    double second_return_ns = 0;
    double read_ns = 0;
};
// Means by line count, left here for main to compare after the benchmarks have finished.
std::map<std::int64_t, Steps> g_steps;

// Folder of the database now open, empty while there is none. setup closes the previous one
// through it and main the last.
std::filesystem::path g_dir;

// Aborts on a failed reply, so an error that returns early cannot show up as a fast step.
Reply dispatch(const char* command, Json args) {
    Reply r = handle_command(*g_state, command, CallArgs{std::move(args), false, kToken});
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", command, r.text.c_str());
        std::abort();
    }
    return r;
}

// A fresh database with a cashier, one product and a sale of n lines of 2.
std::pair<std::int64_t, std::vector<std::int64_t>> setup(std::int64_t n) {
    // Starting afresh each time keeps earlier returns out of the measurement and makes the user
    // and the product id 1, which the calls rely on.
    if (!g_dir.empty()) close_bench_database(g_dir);
    g_dir = open_bench_database();
    if (g_dir.empty()) std::abort();
    auto& conn = g_state->conn;
    conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('b', 'x', 'B', 'cashier')");
    const std::int64_t user = conn.last_insert_rowid();
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))", user,
                 kToken);
    conn.execute("INSERT INTO products (name, price, stock_quantity) VALUES ('Rice', 10, 0)");
    Json items = Json::array();
    // Each line is 2 * 10 = 20 plus 1 tax, 21 in all, and the header is n times that: 84,000 for
    // 4,000 lines.
    for (std::int64_t i = 0; i < n; ++i)
        items.push_back({{"product_id", 1}, {"product_name", "Rice"}, {"quantity", 2}, {"unit_price", 10},
                         {"discount", 0}, {"taxable_amount", 20}, {"igst_amount", 1}, {"line_total", 21}});
    Json sale = {{"user_id", user}, {"subtotal", 20.0 * n}, {"tax_amount", 1.0 * n}, {"total", 21.0 * n},
                 {"payment_method", "cash"}, {"items", items}};
    const auto id = Json::parse(dispatch("sales_create", {{"data", sale}}).text).at("id").get<std::int64_t>();
    std::vector<std::int64_t> lines;
    auto st = conn.prepare("SELECT id FROM sale_items WHERE sale_id = ?1 ORDER BY id");
    st.bind(1, id);
    while (st.step()) lines.push_back(st.get<std::int64_t>(0));
    return {id, lines};
}

// Returns one of the two units on each line. The same arguments can therefore be sent twice, and
// the second return uses up the sale.
Json return_args(std::int64_t sale_id, const std::vector<std::int64_t>& lines) {
    Json items = Json::array();
    for (auto line : lines) items.push_back({{"sale_item_id", line}, {"product_id", 1}, {"quantity", 1}});
    return {{"saleId", sale_id}, {"userId", 1}, {"reason", "bench"}, {"items", items}};
}

void BM_ReturnTwiceAndRead(benchmark::State& st) {
    const std::int64_t n = st.range(0);
    Steps sum;
    for (auto _ : st) {
        // Building the sale is kept out of the library's own time; the three steps are timed
        // separately by timed().
        st.PauseTiming();
        const auto [sale_id, lines] = setup(n);
        const Json args = return_args(sale_id, lines);
        st.ResumeTiming();
        sum.first_return_ns += timed([&] { dispatch("sales_returns_create", args); });
        // The same call again, but now each line already has a return to be taken into account.
        sum.second_return_ns += timed([&] { dispatch("sales_returns_create", args); });
        sum.read_ns += timed([&] { dispatch("sales_get_by_id", {{"id", sale_id}}); });
    }
    const double k = static_cast<double>(st.iterations());
    Steps mean{sum.first_return_ns / k, sum.second_return_ns / k, sum.read_ns / k};
    g_steps[n] = mean;
    st.counters["first_return_ms"] = mean.first_return_ns / 1e6;
    st.counters["second_return_ms"] = mean.second_return_ns / 1e6;
    st.counters["read_ms"] = mean.read_ns / 1e6;
}
// The iteration count is fixed because each one builds a whole database and sale first.
BENCHMARK(BM_ReturnTwiceAndRead)->Arg(4'000)->Arg(16'000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_dir.empty()) close_bench_database(g_dir);
    // A filter on the command line may leave out one size, and then there is no pair to compare.
    // Times of 40 ms and 160 ms would print 4.00.
    if (g_steps.count(4'000) && g_steps.count(16'000)) {
        const Steps& a = g_steps[4'000];
        const Steps& b = g_steps[16'000];
        std::printf("16,000 lines against 4,000 (linear is about 4, the target at most 6):\n");
        std::printf("  first return   %.2f\n", b.first_return_ns / a.first_return_ns);
        std::printf("  second return  %.2f\n", b.second_return_ns / a.second_return_ns);
        std::printf("  read back      %.2f\n", b.read_ns / a.read_ns);
    }
    return 0;
}
