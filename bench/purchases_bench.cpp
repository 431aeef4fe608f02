// A direct purchase of ten lines through the dispatcher against the same
// statements run bare with the SQLite C interface, on the same connection,
// in one run. Each iteration records one purchase each way, in alternating
// order, so the growing tables, checkpoints and the load of the machine fall
// on both sides alike. The bare side does what a careful hand-written caller
// would: it resolves the vendor to its supplier row, looks up the newest
// number, and in one transaction inserts the header, then per line the
// purchase line, the stock change with the cost price and the stock-log row,
// each statement prepared once per purchase.
//
//   build/bench/corvello_purchases_bench [--benchmark_repetitions=5]
#include "db/database.hpp"
#include "dispatch/registry.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;

constexpr int kProducts = 5'000;
constexpr int kLines = 10;

std::int64_t g_user = 0;
std::int64_t g_party = 0;
std::string g_token;

void prepare_database() {
    auto& conn = g_state->conn;
    db::Transaction tx(conn);
    conn.execute(
        "INSERT INTO users (username, password_hash, full_name, role) VALUES ('bench', 'x', 'Bench', 'manager')");
    g_user = conn.last_insert_rowid();
    g_token = "bench-session";
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))", g_user,
                 g_token);
    conn.execute(
        "INSERT INTO parties (name, mobile, email, gstin, billing_address, type) VALUES ('Kaveri Traders', "
        "'9845012345', 'kaveri@example.in', '29ABCDE1234F1Z5', 'MG Road, Bengaluru', 'vendor')");
    g_party = conn.last_insert_rowid();
    auto st = conn.prepare(
        "INSERT INTO products (item_code, name, price, cost_price, stock_quantity) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (int i = 0; i < kProducts; ++i) {
        st.reset();
        st.bind_all(fmt::format("I{:05}", i), fmt::format("Product {}", i), 10.0 + i % 90, 8.0 + i % 70,
                    static_cast<double>(i % 40));
        st.run();
    }
    tx.commit();
    conn.exec("ANALYZE");
}

struct Line {
    std::int64_t product_id;
    std::string name;
    double quantity, unit_price, gst_rate, tax_amount, line_total;
};

// The ten lines of the i-th purchase, spread over the catalogue.
std::vector<Line> lines_for(std::size_t i) {
    std::vector<Line> out;
    for (int k = 0; k < kLines; ++k) {
        const std::int64_t id = static_cast<std::int64_t>((i * 37 + k * 499) % kProducts) + 1;
        const double qty = 1 + k, price = 10.0 + k, rate = 18;
        const double tax = qty * price * rate / 100;
        out.push_back({id, fmt::format("Product {}", id - 1), qty, price, rate, tax, qty * price + tax});
    }
    return out;
}

CallArgs dispatch_args(const std::vector<Line>& lines) {
    Json items = Json::array();
    for (const auto& l : lines)
        items.push_back({{"product_id", l.product_id},
                         {"product_name", l.name},
                         {"hsn_code", "1006"},
                         {"quantity", l.quantity},
                         {"unit_price", l.unit_price},
                         {"gst_rate", l.gst_rate},
                         {"tax_amount", l.tax_amount},
                         {"line_total", l.line_total}});
    Json data = {{"supplier_id", g_party}, {"user_id", g_user}, {"subtotal", 550.0}, {"tax_amount", 99.0},
                 {"total", 649.0},         {"notes", "bench"},  {"items", items}};
    return CallArgs{Json{{"data", data}}, false, g_token};
}

sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(g_state->conn.handle(), sql, -1, &s, nullptr), SQLITE_OK);
    return s;
}
void exec(const char* sql) { check(sqlite3_exec(g_state->conn.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }
void text(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

std::string local(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// `per_line` prepares the line statements afresh for every line, as the
// shared stock routine does for its two; otherwise once per purchase.
void bare_purchase(const std::vector<Line>& lines, bool per_line) {
    sqlite3* db = g_state->conn.handle();
    // The vendor's supplier row (found after the first purchase).
    sqlite3_stmt* party = prepare("SELECT name, mobile, email, gstin, billing_address FROM parties WHERE id = ?1");
    sqlite3_bind_int64(party, 1, g_party);
    check(sqlite3_step(party), SQLITE_ROW);
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(party, 0));
    sqlite3_finalize(party);
    sqlite3_stmt* find = prepare("SELECT id FROM suppliers WHERE name = ?1 LIMIT 1");
    text(find, 1, name);
    check(sqlite3_step(find), SQLITE_ROW);
    const std::int64_t supplier = sqlite3_column_int64(find, 0);
    sqlite3_finalize(find);

    // The next number.
    const std::string base = "PO-" + local("%Y%m%d") + "-";
    sqlite3_stmt* newest =
        prepare("SELECT purchase_number FROM purchases WHERE purchase_number LIKE ?1 ORDER BY id DESC LIMIT 1");
    text(newest, 1, base + "%");
    long long seq = 1;
    if (sqlite3_step(newest) == SQLITE_ROW) {
        const std::string last = reinterpret_cast<const char*>(sqlite3_column_text(newest, 0));
        seq = std::stoll(last.substr(last.rfind('-') + 1)) + 1;
    }
    sqlite3_finalize(newest);
    const std::string number = fmt::format("{}{:04}", base, seq);
    const std::string date = local("%Y-%m-%d %H:%M:%S");

    exec("BEGIN DEFERRED");
    sqlite3_stmt* head = prepare(
        "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, total, notes, "
        "purchase_date) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    text(head, 1, number);
    sqlite3_bind_int64(head, 2, supplier);
    sqlite3_bind_int64(head, 3, g_user);
    sqlite3_bind_double(head, 4, 550.0);
    sqlite3_bind_double(head, 5, 99.0);
    sqlite3_bind_double(head, 6, 649.0);
    text(head, 7, "bench");
    text(head, 8, date);
    check(sqlite3_step(head), SQLITE_DONE);
    sqlite3_finalize(head);
    const std::int64_t id = sqlite3_last_insert_rowid(db);

    const char* item_sql =
        "INSERT INTO purchase_items (purchase_id, product_id, product_name, hsn_code, quantity, unit_price, "
        "gst_rate, tax_amount, line_total) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)";
    const char* raise_sql =
        "UPDATE products SET stock_quantity = stock_quantity + ?1, cost_price = ?3, updated_at = datetime('now') "
        "WHERE id = ?2";
    const char* log_sql =
        "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, user_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    sqlite3_stmt* item = prepare(item_sql);
    sqlite3_stmt* raise = per_line ? nullptr : prepare(raise_sql);
    sqlite3_stmt* log = per_line ? nullptr : prepare(log_sql);
    for (const auto& l : lines) {
        if (per_line) {
            raise = prepare(raise_sql);
            log = prepare(log_sql);
        }
        sqlite3_bind_int64(item, 1, id);
        sqlite3_bind_int64(item, 2, l.product_id);
        text(item, 3, l.name);
        text(item, 4, "1006");
        sqlite3_bind_double(item, 5, l.quantity);
        sqlite3_bind_double(item, 6, l.unit_price);
        sqlite3_bind_double(item, 7, l.gst_rate);
        sqlite3_bind_double(item, 8, l.tax_amount);
        sqlite3_bind_double(item, 9, l.line_total);
        check(sqlite3_step(item), SQLITE_DONE);
        sqlite3_reset(item);

        sqlite3_bind_double(raise, 1, l.quantity);
        sqlite3_bind_int64(raise, 2, l.product_id);
        sqlite3_bind_double(raise, 3, l.unit_price);
        check(sqlite3_step(raise), SQLITE_DONE);
        sqlite3_reset(raise);

        sqlite3_bind_int64(log, 1, l.product_id);
        text(log, 2, "purchase");
        sqlite3_bind_double(log, 3, l.quantity);
        sqlite3_bind_int64(log, 4, id);
        sqlite3_bind_null(log, 5);
        sqlite3_bind_int64(log, 6, g_user);
        check(sqlite3_step(log), SQLITE_DONE);
        sqlite3_reset(log);
        if (per_line) {
            sqlite3_finalize(raise);
            sqlite3_finalize(log);
            raise = log = nullptr;
        }
    }
    sqlite3_finalize(item);
    sqlite3_finalize(raise);
    sqlite3_finalize(log);
    exec("COMMIT");
}

std::map<std::string, double> g_ratio;

void purchases_create(benchmark::State& st, bool per_line) {
    // Argument trees are built outside the timing, as the bridge hands them over parsed.
    std::vector<CallArgs> args;
    std::vector<std::vector<Line>> lines;
    for (std::size_t i = 0; i < 64; ++i) {
        lines.push_back(lines_for(i));
        args.push_back(dispatch_args(lines.back()));
    }
    const auto t = run_paired(
        st,
        [&](std::size_t i) {
            Reply r = handle_command(*g_state, "purchases_create", args[i % args.size()]);
            if (!r.ok) {
                std::fprintf(stderr, "purchases_create failed: %s\n", r.text.c_str());
                std::abort();
            }
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t i) { bare_purchase(lines[i % lines.size()], per_line); });
    st.counters["dispatch_us"] = t.dispatch_ns / 1000;
    st.counters["bare_us"] = t.bare_ns / 1000;
    st.counters["ratio"] = t.dispatch_ns / t.bare_ns;
    g_ratio[per_line ? "bare preparing the stock statements per line" : "bare preparing each statement once"] =
        t.dispatch_ns / t.bare_ns;
}

// The target: against a careful bare caller. The second figure shows how
// much of the gap is the stock routine's preparing per line.
BENCHMARK_CAPTURE(purchases_create, vs_bare, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(purchases_create, vs_bare_per_line_prepare, true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const auto dir = open_bench_database();
    if (dir.empty()) return 1;
    prepare_database();

    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [what, ratio] : g_ratio)
        std::printf("purchases_create, %d lines, dispatch / %s: %.2f\n", kLines, what.c_str(), ratio);
    std::printf("target: dispatch / bare preparing each statement once <= 1.3\n");
    benchmark::Shutdown();

    close_bench_database(dir);
    return 0;
}
