// The three report figures through the dispatcher against the same
// statements run bare with the SQLite C interface, on a year of trading:
// 1,000,000 sales over 2026 (about 2,700 a day, two or three lines each,
// a few cancelled, held or pending). Each iteration runs both sides, in
// alternating order. The ratio is the dispatcher's share (reading arguments,
// mapping rows to records, writing JSON); the year's sales report must also
// answer in under a second.
//
//   build/bench/corvello_reports_bench                       # 1,000,000 sales (by hand, not in the tests)
//   CORVELLO_BENCH_SALES=100000 build/bench/corvello_reports_bench
#include "db/database.hpp"
#include "dispatch/registry.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;

// Catalogue size. build_year takes the product ids to be 1 to 2000 in insertion order, so it needs
// an empty products table to start from.
constexpr int kProducts = 2000;
// main may replace this from the environment. That has to happen before build_year runs, because
// the spacing of the sales over the year is derived from it.
int g_sales = 1'000'000;
// Empty until build_year stores the session; args_of copies it into each call, so arguments must
// be built after the year is.
std::string g_token;

// The statements as the commands run them.
constexpr const char* kDailySummary =
    "SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(AVG(total),0), COALESCE(SUM(tax_amount),0), "
    "COALESCE(SUM(discount_amount),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'cash' THEN total ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'card' THEN total ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'upi' THEN total ELSE 0 END),0) "
    "FROM sales WHERE created_at >= datetime(?1, 'utc') "
    "AND created_at < datetime(?1, 'start of day', '+1 day', 'utc') AND status != 'cancelled'";
// ?1 and ?2 are local days. The 'utc' modifier turns them into UTC bounds to compare with
// created_at, and the upper bound is the local midnight after ?2, exclusive, so the last day
// counts in full. Grouping converts back to local time, which keeps the groups in step with the
// bounds.
constexpr const char* kSalesByDay =
    "SELECT strftime('%Y-%m-%d', created_at, 'localtime') as period, COUNT(*), SUM(total), AVG(total) FROM sales "
    "WHERE created_at >= datetime(?1, 'utc') AND created_at < datetime(?2, 'start of day', '+1 day', 'utc') "
    "AND status != 'cancelled' GROUP BY period ORDER BY period";
// Rows are grouped by product_id while the name is a bare column, which SQLite takes from a row of
// the group. That is unambiguous here because build_year writes one name per product.
constexpr const char* kTopProducts =
    "SELECT si.product_name, SUM(si.quantity), SUM(si.line_total) FROM sale_items si "
    "JOIN sales s ON si.sale_id = s.id "
    "WHERE s.created_at >= datetime(?1, 'utc') AND s.created_at < datetime(?2, 'start of day', '+1 day', 'utc') "
    "AND s.status != 'cancelled' GROUP BY si.product_id ORDER BY SUM(si.line_total) DESC LIMIT ?3";

// Copies the column, since SQLite's pointer dies at the next step or finalize. The text is fetched
// before its byte count so that the count refers to the UTF-8 form; NULL becomes an empty string.
std::string text(sqlite3_stmt* s, int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// Deterministic pseudo-random numbers, so every run builds the same year.
std::uint64_t g_seed = 0x9E3779B97F4A7C15ULL;
// An xorshift step. The state must never be zero, because zero would stay zero for good. Adding,
// removing or moving a call shifts all later draws and so builds a different year.
std::uint64_t next_random() {
    g_seed ^= g_seed << 13;
    g_seed ^= g_seed >> 7;
    g_seed ^= g_seed << 17;
    return g_seed;
}

// UTC in the same form as SQLite's datetime(), so created_at compares correctly as text. The 19
// characters and the terminator fit in the 24-byte buffer.
std::string stamp(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[24];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// A year of sales in time order, each with one to four lines of a
// catalogue whose best sellers sell far more often than the rest.
void build_year() {
    auto& conn = g_state->conn;
    // One transaction around the whole build; otherwise each of the millions of inserts would be a
    // commit of its own.
    db::Transaction tx(conn);
    conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('bench', 'x', 'Bench', 'admin')");
    const auto user = conn.last_insert_rowid();
    g_token = "bench-session";
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))", user,
                 g_token);
    std::vector<double> prices;
    auto product = conn.prepare("INSERT INTO products (name, price, cost_price, stock_quantity) VALUES (?1, ?2, ?3, 0)");
    for (int i = 0; i < kProducts; ++i) {
        // Prices run from 10.00 to 509.75 in steps of a quarter: a draw of 1999 gives 10 + 499.75.
        const double price = 10.0 + static_cast<double>(next_random() % 2000) / 4;
        prices.push_back(price);
        // SQLite rejects new bindings on a statement that has been stepped and not reset, so each
        // reuse starts with a reset.
        product.reset();
        product.bind_all(fmt::format("Product {:04}", i), price, price * 0.8);
        product.run();
    }

    // ?9 appears twice, so a sale's created_at and updated_at are the same moment.
    auto sale = conn.prepare(
        "INSERT INTO sales (invoice_number, user_id, subtotal, tax_amount, discount_amount, total, payment_method, "
        "status, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)");
    auto item = conn.prepare(
        "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, gst_rate, taxable_amount, "
        "line_total) VALUES (?1, ?2, ?3, ?4, ?5, 18, ?6, ?7)");
    // Repeated entries are weights: cash and upi get a third of the sales each, card and other a
    // sixth. Sales paid by "other" count in the daily total but in none of its three payment sums.
    const char* methods[] = {"cash", "cash", "upi", "upi", "card", "other"};
    const std::time_t start = 1767225600;  // 2026-01-01 00:00:00 UTC
    // Seconds between sales: 31,536,000 / 1,000,000 = 31.536 at the default size. It stays a
    // double so that the fraction is not lost and the sales reach the end of the year.
    const double step = 365.0 * 86400 / g_sales;
    for (int n = 0; n < g_sales; ++n) {
        const auto when = start + static_cast<std::time_t>(n * step);
        const int lines = 1 + static_cast<int>(next_random() % 4);
        struct Line {
            int product;
            double quantity, total;
        } chosen[4];
        double subtotal = 0;
        for (int l = 0; l < lines; ++l) {
            // Squaring skews the choice towards the first products.
            const double u = static_cast<double>(next_random() % 1'000'000) / 1'000'000;
            // u stays below 1, so p is at most 1999. A draw of 0.5 gives 0.25 * 2000 = 500, which
            // means half of all lines fall on the first quarter of the catalogue. One sale may
            // draw the same product twice and then has two lines of it.
            const int p = static_cast<int>(u * u * kProducts);
            const double q = 1 + static_cast<double>(next_random() % 3);
            chosen[l] = {p, q, prices[p] * q};
            subtotal += chosen[l].total;
        }
        // Out of 100 rolls, 0 and 1 are cancelled, 2 is held, 3 is pending and the other 96 are
        // completed. The reports leave out only the cancelled ones.
        const auto roll = next_random() % 100;
        const char* status = roll < 2 ? "cancelled" : roll < 3 ? "held" : roll < 4 ? "pending" : "completed";
        // One sale in ten gets 10 off. The cheapest possible sale is 10 plus 1.80 tax, so the
        // total stays positive.
        const double discount = next_random() % 10 == 0 ? 10 : 0;
        const double tax = subtotal * 0.18;
        sale.reset();
        sale.bind_all(fmt::format("INV-{:08}", n), user, subtotal, tax, discount, subtotal + tax - discount,
                      methods[next_random() % 6], status, stamp(when));
        sale.run();
        // Read before the lines are inserted, because each of those inserts changes the
        // connection's last row id.
        const auto sale_id = conn.last_insert_rowid();
        for (int l = 0; l < lines; ++l) {
            const auto& c = chosen[l];
            item.reset();
            // c.product counts from 0 and the ids from 1, so "Product 0000" has id 1. A line of 2
            // at 10.00 stores 20 as taxable amount and 23.60 as line total, matching the 18
            // percent rate in the statement.
            item.bind_all(sale_id, static_cast<std::int64_t>(c.product + 1), fmt::format("Product {:04}", c.product),
                          c.quantity, prices[c.product], c.total, c.total * 1.18);
            item.run();
        }
    }
    tx.commit();
}

// Takes both failed replies and successful ones that are too small. Aborting keeps the time of a
// wrong answer out of the figures; at most 200 characters of the reply are printed.
[[noreturn]] void fail(const char* command, const Reply& r) {
    std::fprintf(stderr, "%s answered %s: %.200s\n", command, r.ok ? "too little" : "a failure", r.text.c_str());
    std::abort();
}

// Publishes the two times in microseconds and their quotient as counters, which RatioReporter
// later finds by these exact names. 1300 ns dispatched against 1000 ns bare gives a ratio of 1.3.
template <class Dispatch, class Bare>
void paired(benchmark::State& st, Dispatch&& dispatch, Bare&& bare) {
    const auto t = run_paired(st, dispatch, bare);
    st.counters["dispatch_us"] = t.dispatch_ns / 1000;
    st.counters["bare_us"] = t.bare_ns / 1000;
    st.counters["ratio"] = t.dispatch_ns / t.bare_ns;
}

// Prepare, bind the texts (and a trailing integer), step every row through
// `read`, finalize: what a caller of the C interface does.
template <class Read>
std::size_t bare_rows(const char* sql, const std::vector<std::string>& texts, std::optional<std::int64_t> number,
                      Read&& read) {
    sqlite3* db = g_state->conn.handle();
    sqlite3_stmt* s = nullptr;
    // The statement is prepared on each call, so parsing and planning count towards the bare time.
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    int i = 0;
    // SQLite numbers parameters from 1, hence the increment before use. The texts fill ?1 onwards
    // and the optional number takes the next place, as ?3 does in kTopProducts.
    for (const auto& t : texts) sqlite3_bind_text(s, ++i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    if (number) sqlite3_bind_int64(s, ++i, *number);
    std::size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        read(s);
        ++rows;
    }
    // The loop stops at any code other than a row. Insisting on SQLITE_DONE keeps an error halfway
    // from passing as a short result.
    check(rc, SQLITE_DONE);
    sqlite3_finalize(s);
    return rows;
}

CallArgs args_of(Json value) { return CallArgs{std::move(value), false, g_token}; }

// Days of the year, taken in turn, so the cache holds no single day.
std::vector<std::string> days() {
    std::vector<std::string> out;
    // Every seventh day from 0 to 364 gives 53 dates, the first and the last day of the year among
    // them. The first ten characters of the stamp are the date.
    for (int d = 0; d < 365; d += 7) out.push_back(stamp(1767225600 + static_cast<std::time_t>(d) * 86400).substr(0, 10));
    return out;
}

void daily_summary(benchmark::State& st) {
    const auto dates = days();
    std::vector<CallArgs> args;
    // The arguments are built once, outside the measured calls. Both sides pick by the same index,
    // so one iteration asks both for the same day.
    for (const auto& d : dates) args.push_back(args_of({{"date", d}}));
    struct Summary {
        std::int64_t orders;
        double v[7];
    };
    paired(
        st,
        [&](std::size_t i) {
            Reply r = handle_command(*g_state, "reports_daily_summary", args[i % args.size()]);
            // The comma in the pattern matters: it matches a count of exactly 0 in compact JSON
            // and ties the check to that field not being the last.
            if (!r.ok || r.text.find("\"total_orders\":0,") != std::string::npos) fail("reports_daily_summary", r);
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t i) {
            const auto& d = dates[i % dates.size()];
            Summary s{};
            bare_rows(kDailySummary, {d}, std::nullopt, [&](sqlite3_stmt* q) {
                s.orders = sqlite3_column_int64(q, 0);
                // Column 0 is the order count, so the seven amounts sit one column further on:
                // v[0] is column 1 and v[6] is column 7.
                for (int c = 0; c < 7; ++c) s.v[c] = sqlite3_column_double(q, c + 1);
            });
            if (s.orders == 0) std::abort();
            benchmark::DoNotOptimize(s);
        });
}

// The bare side copies its rows into such records, so it also pays for owning the strings and
// growing a vector.
struct PeriodRow {
    std::string period;
    std::int64_t orders;
    double total, average;
};

void sales_year(benchmark::State& st) {
    const auto args = args_of({{"from", "2026-01-01"}, {"to", "2026-12-31"}, {"groupBy", "day"}});
    paired(
        st,
        [&](std::size_t) {
            Reply r = handle_command(*g_state, "reports_sales", args);
            // 365 * 40 = 14,600 bytes, a floor of 40 bytes of JSON per day that catches a report
            // with many days absent.
            if (!r.ok || r.text.size() < 365 * 40) fail("reports_sales", r);
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t) {
            std::vector<PeriodRow> rows;
            bare_rows(kSalesByDay, {"2026-01-01", "2026-12-31"}, std::nullopt, [&](sqlite3_stmt* q) {
                rows.push_back({text(q, 0), sqlite3_column_int64(q, 1), sqlite3_column_double(q, 2),
                                sqlite3_column_double(q, 3)});
            });
            // Each day needs at least one sale that is not cancelled, so a very small
            // CORVELLO_BENCH_SALES stops the run here.
            if (rows.size() != 365) std::abort();
            benchmark::DoNotOptimize(rows);
        });
}

struct ProductRow {
    std::string name;
    double quantity, revenue;
};

void top_products_month(benchmark::State& st) {
    const std::vector<std::pair<std::string, std::string>> months = {
        {"2026-03-01", "2026-03-31"}, {"2026-07-01", "2026-07-31"}, {"2026-11-01", "2026-11-30"}};
    std::vector<CallArgs> args;
    // The limit of 20 must agree with the 20 bound on the bare side and with both size checks
    // below.
    for (const auto& [from, to] : months) args.push_back(args_of({{"from", from}, {"to", to}, {"limit", 20}}));
    paired(
        st,
        [&](std::size_t i) {
            Reply r = handle_command(*g_state, "reports_top_products", args[i % args.size()]);
            if (!r.ok || r.text.size() < 20 * 30) fail("reports_top_products", r);
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t i) {
            const auto& [from, to] = months[i % months.size()];
            std::vector<ProductRow> rows;
            bare_rows(kTopProducts, {from, to}, 20, [&](sqlite3_stmt* q) {
                rows.push_back({text(q, 0), sqlite3_column_double(q, 1), sqlite3_column_double(q, 2)});
            });
            // Holds only if at least 20 different products were sold in each of the three months.
            if (rows.size() != 20) std::abort();
            benchmark::DoNotOptimize(rows);
        });
}

BENCHMARK(daily_summary)->Unit(benchmark::kMicrosecond);
// The slow reports get a longer minimum time, which gives more iterations to average over.
BENCHMARK(sales_year)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(top_products_month)->Unit(benchmark::kMillisecond)->MinTime(2);

// The console table, then per benchmark the mean times and the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Aggregates such as the mean over repetitions arrive as runs too; adding them to the
            // sums would count the same measurements twice.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            auto& f = figures_[run.benchmark_name()];
            for (const char* c : {"dispatch_us", "bare_us", "ratio"}) {
                auto it = run.counters.find(c);
                if (it != run.counters.end()) f[c] += it->second.value;
            }
            // Repetitions share a name and add up in one entry. Ratios of 1.1, 1.2 and 1.3 are
            // held as 3.6 with 3 runs, and print shows 1.20.
            f["runs"] += 1;
        }
    }
    // Call after the benchmarks have run. An entry exists only once a run was counted, so the
    // divisor is at least 1; at() would throw if a benchmark did not set all three counters.
    void print() const {
        std::printf("\n%-32s %14s %14s %7s\n", fmt::format("benchmark ({} sales)", g_sales).c_str(), "dispatch_us",
                    "bare_us", "ratio");
        for (const auto& [name, f] : figures_) {
            const double runs = f.at("runs");
            std::printf("%-32s %14.1f %14.1f %7.2f\n", name.c_str(), f.at("dispatch_us") / runs,
                        f.at("bare_us") / runs, f.at("ratio") / runs);
        }
        std::printf("targets: every ratio <= 1.3; sales_year dispatch under 1,000,000 us\n");
    }

private:
    // Benchmark name, then counter name, to the sum over its runs; the number of runs is kept
    // beside them under "runs".
    std::map<std::string, std::map<std::string, double>> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the library's own flags, so whatever is left is unknown and
    // ends the program before the long build.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (const char* n = std::getenv("CORVELLO_BENCH_SALES"); n && *n) g_sales = std::atoi(n);

    const auto dir = open_bench_database();
    if (dir.empty()) return 1;
    // timed gives nanoseconds: dividing by 1e6 makes milliseconds, and the further 1000 in the
    // next line makes seconds.
    const double build_ms = timed(build_year) / 1e6;
    std::printf("%d sales generated in %.1f s\n", g_sales, build_ms / 1000);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.print();
    benchmark::Shutdown();

    close_bench_database(dir);
    return 0;
}
