// The catalogue lookups of the billing and product screens through the
// dispatcher against the plain statements run bare with the SQLite C
// interface, on a catalogue of 100,000 products. Each iteration runs both, in
// alternating order, so the cache state and the load of the machine fall on
// both sides alike. Where the command runs the plain statement (the barcode
// lookup, the unfiltered list) the ratio is the dispatcher's cost: reading
// arguments, mapping rows to records, writing JSON. The two searches answer
// the same rows by a faster route than their plain LIKE statement, so there
// the ratio shows the gain, and the absolute time is the figure that counts.
//
//   build/bench/corvello_catalog_bench [--benchmark_repetitions=5]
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
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;

constexpr int kProducts = 100'000;
// The catalogue's commands need a signed-in caller.
const std::string kToken = "bench-session";

// The statements as the commands run them.
#define PRODUCT_SELECT                                                                                         \
    "SELECT p.id, p.item_code, p.name, p.sku, p.barcode, p.hsn_code, p.category_id, c.name as category_name, " \
    "p.price, p.cost_price, p.gst_rate, p.cess_rate, p.unit, p.stock_quantity, p.low_stock_threshold, "        \
    "p.track_inventory, p.is_active FROM products p LEFT JOIN categories c ON p.category_id = c.id"
constexpr const char* kByBarcode = PRODUCT_SELECT
    " WHERE (p.barcode = ?1 OR p.item_code = ?1) AND p.is_active = 1 ORDER BY p.barcode IS ?1 DESC, p.id LIMIT 1";
constexpr const char* kByCode = PRODUCT_SELECT
    " WHERE p.is_active = 1 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1) ORDER BY p.item_code "
    "LIMIT 10";
constexpr const char* kSearch = PRODUCT_SELECT
    " WHERE 1=1 AND p.is_active = 1 AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR p.barcode LIKE ?1 OR p.item_code LIKE ?1 "
    "OR p.hsn_code LIKE ?1) ORDER BY p.name";

// What a bare caller keeps of a product row.
struct Row {
    std::int64_t id = 0;
    std::string item_code, name, sku, barcode, hsn_code, category_name, unit;
    std::int64_t category_id = 0;
    double price = 0, cost_price = 0, gst_rate = 0, cess_rate = 0, stock_quantity = 0, low_stock_threshold = 0;
    bool track_inventory = false, is_active = false;
};

std::string text(sqlite3_stmt* s, int col) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

Row read_row(sqlite3_stmt* s) {
    Row r;
    r.id = sqlite3_column_int64(s, 0);
    r.item_code = text(s, 1);
    r.name = text(s, 2);
    r.sku = text(s, 3);
    r.barcode = text(s, 4);
    r.hsn_code = text(s, 5);
    r.category_id = sqlite3_column_int64(s, 6);
    r.category_name = text(s, 7);
    r.price = sqlite3_column_double(s, 8);
    r.cost_price = sqlite3_column_double(s, 9);
    r.gst_rate = sqlite3_column_double(s, 10);
    r.cess_rate = sqlite3_column_double(s, 11);
    r.unit = text(s, 12);
    r.stock_quantity = sqlite3_column_double(s, 13);
    r.low_stock_threshold = sqlite3_column_double(s, 14);
    r.track_inventory = sqlite3_column_int64(s, 15) != 0;
    r.is_active = sqlite3_column_int64(s, 16) != 0;
    return r;
}

// Prepare, bind the one text, read every row, finalize: what a caller of the
// C interface does for one lookup.
std::vector<Row> bare_query(const char* sql, const std::string& value) {
    sqlite3* db = g_state->conn.handle();
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_text(s, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) rows.push_back(read_row(s));
    check(rc, SQLITE_DONE);
    sqlite3_finalize(s);
    return rows;
}

// A catalogue shaped like a shop's: names from brand, item and pack size,
// codes of every kind, twenty categories, a few deleted and untracked rows.
void build_catalogue() {
    const char* brands[] = {"Tata",   "Amul",    "Britannia", "Parle", "Haldiram", "Dabur",   "Nestle",
                            "Fortune", "Aashirvaad", "Patanjali", "MDH",  "Everest", "Mother Dairy", "Bikaji",
                            "Kissan", "Maggi",   "Surf",      "Vim",   "Colgate",  "Lux",     "Dettol",
                            "Godrej", "Saffola", "India Gate", "Catch"};
    const char* items[] = {"Basmati Rice", "Toor Dal", "Sugar",   "Salt",     "Tea",       "Coffee",  "Biscuits",
                           "Namkeen",      "Ghee",     "Butter",  "Paneer",   "Curd",      "Milk",    "Atta",
                           "Besan",        "Poha",     "Oats",    "Noodles",  "Ketchup",   "Jam",     "Honey",
                           "Chilli Powder", "Turmeric", "Garam Masala", "Soap", "Detergent", "Shampoo", "Toothpaste",
                           "Hand Wash",    "Dishwash Bar", "Sunflower Oil", "Mustard Oil", "Rava", "Maida",
                           "Chana Dal",    "Moong Dal", "Rajma",  "Peanuts",  "Cashews",   "Raisins"};
    const char* sizes[] = {"100g", "200g", "250g", "500g", "1kg", "2kg", "5kg", "200ml", "500ml", "1L"};
    const char* hsn[] = {"1006", "0713", "1701", "2501", "0902", "0901", "1905", "2106", "0405", "0406"};

    auto& conn = g_state->conn;
    db::Transaction tx(conn);
    for (int c = 1; c <= 20; ++c)
        conn.execute("INSERT INTO categories (name, sort_order) VALUES (?1, ?2)", fmt::format("Category {:02}", c), c);
    auto st = conn.prepare(
        "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, "
        "cess_rate, unit, stock_quantity, low_stock_threshold, track_inventory, is_active) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string name = fmt::format("{} {} {}", brands[i % 25], items[(i / 25) % 40], sizes[(i / 1000) % 10]);
        st.reset();
        st.bind_all(fmt::format("I{:06}", i), name, fmt::format("SKU-{:06}", i), fmt::format("890{:010}", i * 7919LL),
                    hsn[i % 10], static_cast<std::int64_t>(i % 20 + 1), 10.0 + i % 500, 8.0 + i % 400, 5.0 * (i % 4),
                    0.0, i % 7 == 0 ? "kg" : "pcs", static_cast<double>(i % 60), 10.0, i % 50 != 0, i % 97 != 0);
        st.run();
    }
    conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('bench', 'x', 'Bench', "
                 "'cashier')");
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))",
                 conn.last_insert_rowid(), kToken);
    tx.commit();
    conn.exec("ANALYZE");
}

[[noreturn]] void fail(const char* command, const Reply& r) {
    std::fprintf(stderr, "%s answered %s: %.200s\n", command, r.ok ? "too little" : "a failure", r.text.c_str());
    std::abort();
}

// Reports both mean times per call (in microseconds) and their ratio.
template <class Dispatch, class Bare>
void paired(benchmark::State& st, Dispatch&& dispatch, Bare&& bare) {
    const auto t = run_paired(st, dispatch, bare);
    st.counters["dispatch_us"] = t.dispatch_ns / 1000;
    st.counters["bare_us"] = t.bare_ns / 1000;
    st.counters["ratio"] = t.dispatch_ns / t.bare_ns;
}

// One command against one bare statement, over a list of argument values
// taken in turn. Every answer must be as long as expected: a lookup that
// finds nothing would measure nothing.
// `suffix` turns a value into what the command binds (the code search's "%").
void compare(benchmark::State& st, const char* command, const char* key, const char* sql,
             const std::vector<std::string>& values, std::size_t min_rows, const char* suffix = "") {
    std::vector<CallArgs> args;
    std::vector<std::string> bound;
    for (const auto& v : values) {
        args.push_back(CallArgs{Json{{key, v}}, false, kToken});
        bound.push_back(v + suffix);
    }
    paired(
        st,
        [&](std::size_t i) {
            Reply r = handle_command(*g_state, command, args[i % args.size()]);
            if (!r.ok || r.text.size() < 3 * min_rows) fail(command, r);
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t i) {
            auto rows = bare_query(sql, bound[i % bound.size()]);
            if (rows.size() < min_rows) std::abort();
            benchmark::DoNotOptimize(rows);
        });
}

std::vector<std::string> spread(const char* format, int count, long long step) {
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k) out.push_back(fmt::format(fmt::runtime(format), (k * step + 13) % kProducts));
    return out;
}

// Barcodes of active products, as a scanner sends them.
std::vector<std::string> barcodes() {
    std::vector<std::string> out;
    for (int k = 0; out.size() < 1000; ++k) {
        long long i = (k * 7877LL + 13) % kProducts;
        if (i % 97 != 0) out.push_back(fmt::format("890{:010}", i * 7919LL));
    }
    return out;
}

void by_barcode(benchmark::State& st) {
    compare(st, "products_get_by_barcode", "barcode", kByBarcode, barcodes(), 1);
}

// An item code typed at the till goes through the same lookup.
void by_barcode_item_code(benchmark::State& st) {
    auto codes = spread("I{:06}", 1000, 7877);
    std::erase_if(codes, [](const std::string& c) { return std::stoi(c.substr(1)) % 97 == 0; });
    compare(st, "products_get_by_barcode", "barcode", kByBarcode, codes, 1);
}

// Every keystroke of the till's code field: "I0" finds many, "I0123" a
// hundred, a full code one, "Q" none (the plain statement looks at the whole
// catalogue for it).
void search_by_code(benchmark::State& st, std::vector<std::string> codes, std::size_t min_rows) {
    compare(st, "products_search_by_code", "code", kByCode, codes, min_rows, "%");
}

// The products screen's search box.
void get_all_search(benchmark::State& st, std::string text, std::size_t min_rows) {
    const CallArgs args{Json{{"filters", {{"search", text}}}}, false, kToken};
    const std::string pattern = "%" + text + "%";
    paired(
        st,
        [&](std::size_t) {
            Reply r = handle_command(*g_state, "products_get_all", args);
            if (!r.ok || r.text.size() < 3 * min_rows) fail("products_get_all", r);
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t) {
            auto rows = bare_query(kSearch, pattern);
            if (rows.size() < min_rows) std::abort();
            benchmark::DoNotOptimize(rows);
        });
}

// What the dashboard and the category tiles ask for: every active product.
void get_all_unfiltered(benchmark::State& st) {
    const CallArgs args{Json{{"filters", nullptr}}, false, kToken};
    const std::string sql = std::string(PRODUCT_SELECT) + " WHERE 1=1 AND p.is_active = 1 ORDER BY p.name";
    paired(
        st,
        [&](std::size_t) {
            Reply r = handle_command(*g_state, "products_get_all", args);
            if (!r.ok || r.text.size() < 90'000) fail("products_get_all", r);
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t) {
            sqlite3* db = g_state->conn.handle();
            sqlite3_stmt* s = nullptr;
            check(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
            std::vector<Row> rows;
            while (sqlite3_step(s) == SQLITE_ROW) rows.push_back(read_row(s));
            sqlite3_finalize(s);
            if (rows.size() < 90'000) std::abort();
            benchmark::DoNotOptimize(rows);
        });
}

BENCHMARK(by_barcode);
BENCHMARK(by_barcode_item_code);
BENCHMARK_CAPTURE(search_by_code, prefix_I0, std::vector<std::string>{"I0"}, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_by_code, prefix_I0123, std::vector<std::string>{"I0123", "I0456", "I0789"}, 10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_by_code, full_code, std::vector<std::string>{"I012345", "SKU-054321", "8900000095028"}, 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_by_code, no_match, std::vector<std::string>{"Q"}, 0)->Unit(benchmark::kMicrosecond);
// Six letters: 64 spellings of the prefix looked up in each code index.
BENCHMARK_CAPTURE(search_by_code, six_letters, std::vector<std::string>{"sku-ab", "Basmat"}, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(get_all_search, rare, std::string("I012345"), 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(get_all_search, word, std::string("basmati"), 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(get_all_search, brand_and_item, std::string("Amul Ghee"), 50)->Unit(benchmark::kMillisecond);
BENCHMARK(get_all_unfiltered)->Unit(benchmark::kMillisecond);

// The console table, then per benchmark the mean times and the ratio: the
// mean over repetitions when there are several, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type != Run::RT_Iteration && !mean) continue;
            auto& f = figures_[run.benchmark_name().substr(0, run.benchmark_name().find("_mean"))];
            if (mean) f.clear();
            else if (f.from_mean) continue;
            f.from_mean = mean;
            for (const char* c : {"dispatch_us", "bare_us", "ratio"}) {
                auto it = run.counters.find(c);
                if (it != run.counters.end()) f.sum[c] += it->second.value;
            }
            ++f.runs;
        }
    }
    void print() const {
        std::printf("\n%-42s %12s %12s %7s\n", "benchmark (100,000 products)", "dispatch_us", "bare_us", "ratio");
        for (const auto& [name, f] : figures_) {
            auto avg = [&](const char* c) { return f.sum.count(c) ? f.sum.at(c) / f.runs : 0.0; };
            std::printf("%-42s %12.1f %12.1f %7.2f\n", name.c_str(), avg("dispatch_us"), avg("bare_us"), avg("ratio"));
        }
        std::printf("targets: by_barcode ratio <= 2.0; search_by_code and get_all_search well under 50,000 us\n");
    }

private:
    struct Figures {
        std::map<std::string, double> sum;
        int runs = 0;
        bool from_mean = false;
        void clear() {
            sum.clear();
            runs = 0;
        }
    };
    std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const auto dir = open_bench_database();
    if (dir.empty()) return 1;
    build_catalogue();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.print();
    benchmark::Shutdown();

    close_bench_database(dir);
    return 0;
}
