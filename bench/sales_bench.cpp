// Recording a ten-line sale through the dispatcher against the same
// statements run bare with the SQLite C interface on the same connection, in
// one transaction each, alternating per iteration. Run once per size of the
// sales history already in the database; the dispatched times of the sizes
// are compared at the end (the sale must not slow down as the history grows).
//
//   build/bench/corvello_sales_bench
//   CORVELLO_BENCH_HISTORY=1000,1000000 build/bench/corvello_sales_bench   # by hand: builds a 1,000,000-sale history
//
// Each history is generated into its own database: earlier days' sales, each
// with two lines and their stock movements. The first sale of the day is
// timed once on its own (first_sale_us); the paired loop then measures the
// sales that follow it.
#include "db/database.hpp"
#include "dispatch/registry.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;

// The products get ids 1 to 200 in a fresh database, and both the history and the bills compute
// ids in that range.
constexpr int kProducts = 200;
constexpr int kLines = 10;
// Also the highest sequence number in a day's history, well within the four digits of the invoice
// number.
constexpr int kSalesPerDay = 400;

// Reads from the highest id downwards and stops at the first match. Once today has a sale, that
// match is close to the end however long the history is.
constexpr const char* kNewest = "SELECT invoice_number FROM sales WHERE invoice_number LIKE ?1 ORDER BY id DESC LIMIT 1";
// bare_sale binds these 22 parameters by number, so a column added in the middle shifts the
// numbers of all that follow.
constexpr const char* kInsertSale =
    "INSERT INTO sales (invoice_number, order_type, table_id, customer_id, customer_gstin, customer_state_code, "
    "is_interstate, user_id, shift_id, subtotal, cgst_amount, sgst_amount, igst_amount, cess_amount, tax_amount, "
    "discount_amount, discount_type, total, payment_method, payment_status, status, notes) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22)";
constexpr const char* kInsertItem =
    "INSERT INTO sale_items (sale_id, product_id, item_code, product_name, hsn_code, quantity, unit_price, gst_rate, "
    "cess_rate, cgst_amount, sgst_amount, igst_amount, cess_amount, discount, taxable_amount, line_total, notes) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17)";
// ?1 is a signed change: selling 2 binds -2. For a product that does not track inventory the
// update matches no row and still finishes normally.
constexpr const char* kTakeStock =
    "UPDATE products SET stock_quantity = stock_quantity + ?1, updated_at = datetime('now') "
    "WHERE id = ?2 AND track_inventory = 1";
constexpr const char* kLog =
    "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// Set by build_database and copied into each bill, so bills can only be made afterwards.
std::int64_t g_user = 0;
std::string g_token;

// The local day as eight digits. The history and bare_sale both build invoice numbers with it,
// which keeps their prefixes alike.
std::string day_text(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    return buf;
}

// For statements without parameters whose rows, if any, can be ignored.
void exec(const char* sql) { check(sqlite3_exec(g_state->conn.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }

// A user with a session, products, and `history` earlier sales: whole days
// of kSalesPerDay up to yesterday, so the first sale measured is the first of
// its day (its number lookup finds no row of the day and walks the table).
void build_database(std::int64_t history) {
    auto& conn = g_state->conn;
    // The whole history is one commit; the two statements at the end of this function run after
    // it.
    db::Transaction tx(conn);
    conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('bench', 'x', 'Bench', 'cashier')");
    g_user = conn.last_insert_rowid();
    g_token = "bench-session";
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, datetime('now', '+1 day'))", g_user,
                 g_token);
    // Every tenth product does not track inventory, 20 of the 200, so bills can mix both kinds.
    // The stock of 1,000,000 cannot run out: 3,000 iterations on two sides with ten lines of 2
    // take 120,000 units over all products together.
    for (int p = 1; p <= kProducts; ++p)
        conn.execute("INSERT INTO products (name, item_code, hsn_code, price, stock_quantity, track_inventory) "
                     "VALUES (?1, ?2, '1006', ?3, 1000000, ?4)",
                     fmt::format("Product {:03}", p), fmt::format("P{:03}", p), 10.0 + p, p % 10 != 0);

    auto sale = conn.prepare(
        "INSERT INTO sales (invoice_number, user_id, subtotal, tax_amount, cgst_amount, sgst_amount, total, "
        "payment_method, created_at) VALUES (?1, ?2, 200, 10, 5, 5, 210, 'cash', ?3)");
    auto item = conn.prepare(
        "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, taxable_amount, line_total) "
        "VALUES (?1, ?2, ?3, 1, 100, 100, 105)");
    auto move = conn.prepare(
        "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, user_id, created_at) "
        "VALUES (?1, 'sale', -1, ?2, ?3, ?4)");
    const std::time_t now = std::time(nullptr);
    // Rounded up: 1,000 sales give (1000 + 399) / 400 = 3 days, filled with 400, 400 and 200
    // sales.
    const std::int64_t days = (history + kSalesPerDay - 1) / kSalesPerDay;
    std::int64_t made = 0;
    // The oldest day comes first, so ids rise with time as they would in real use. Stopping at d =
    // 1 leaves today without a sale.
    for (std::int64_t d = days; d >= 1 && made < history; --d) {
        const std::time_t t = now - d * 86400;
        const std::string day = day_text(t);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char stamp[32];
        // The time of day is fixed text in the format, so all sales of one day share a timestamp.
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d 10:00:00", &tm);
        // k restarts each day and becomes the invoice sequence, while made counts across days and
        // ends the build at exactly the requested size.
        for (int k = 1; k <= kSalesPerDay && made < history; ++k, ++made) {
            sale.reset();
            sale.bind_all(fmt::format("INV-{}-{:04}", day, k), g_user, std::string(stamp));
            sale.run();
            // Taken before the lines and movements are inserted, since those change the last row
            // id.
            const std::int64_t id = conn.last_insert_rowid();
            for (int l = 0; l < 2; ++l) {
                // Sale 0 gets products 1 and 14. As 7 shares no factor with 200, the first lines
                // pass through all products before repeating, and the offset of 13 keeps a sale's
                // two products different.
                const std::int64_t product = (made * 7 + l * 13) % kProducts + 1;
                item.reset();
                item.bind_all(id, product, fmt::format("Product {:03}", product));
                item.run();
                move.reset();
                move.bind_all(product, id, g_user, std::string(stamp));
                move.run();
            }
        }
    }
    tx.commit();
    // Gathers the planner's statistics once the tables are full, so they describe the history just
    // built.
    exec("ANALYZE");
    // Moves the pages written by the build from the log into the database file and empties the
    // log, so the timed sales do not pay for it. It cannot run inside the write transaction, hence
    // its place after the commit.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The ten lines of the benchmark's bill, as the payment dialog sends them.
Json bill(std::size_t i) {
    Json items = Json::array();
    for (int l = 0; l < kLines; ++l) {
        // The ten products of a bill all differ, because 17 * 9 = 153 stays below 200. Bill 0 uses
        // 1, 18 and so on up to 154; bill 1 starts at 12.
        const std::int64_t product = static_cast<std::int64_t>((i * 11 + l * 17) % kProducts + 1);
        // The amounts agree with each other: 2 * 50 = 100, 5 percent tax is 5, split into 2.5 and
        // 2.5, and the line comes to 105.
        items.push_back({{"product_id", product},
                         {"item_code", fmt::format("P{:03}", product)},
                         {"product_name", fmt::format("Product {:03}", product)},
                         {"hsn_code", "1006"},
                         {"quantity", 2},
                         {"unit_price", 50},
                         {"gst_rate", 5},
                         {"cgst_amount", 2.5},
                         {"sgst_amount", 2.5},
                         {"discount", 0},
                         {"taxable_amount", 100},
                         {"line_total", 105}});
    }
    // Ten times the line amounts: 500 + 25 = 525. A change to kLines or to the line needs these
    // changed as well.
    return {{"user_id", g_user},   {"subtotal", 500},         {"tax_amount", 25}, {"cgst_amount", 12.5},
            {"sgst_amount", 12.5}, {"total", 525},            {"payment_method", "upi"},
            {"items", items}};
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because callers pass
// temporaries that are gone before the step.
void bind_text(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// The caller owns the statement and must finalize it.
sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(g_state->conn.handle(), sql, -1, &s, nullptr), SQLITE_OK);
    return s;
}

// The same sale written bare: number, header, then per line the line, the
// stock and the log row, in one transaction.
void bare_sale(const Json& data) {
    sqlite3* db = g_state->conn.handle();
    // Deferred takes no lock yet: the number lookup starts a read, and the first insert turns it
    // into a write.
    exec("BEGIN DEFERRED");

    const std::string base = "INV-" + day_text(std::time(nullptr)) + "-";
    sqlite3_stmt* s = prepare(kNewest);
    bind_text(s, 1, base + "%");
    // Stays 1 when today has no sale yet or the tail of the newest number is not purely digits.
    long long sequence = 1;
    if (sqlite3_step(s) == SQLITE_ROW) {
        // This text belongs to the statement, so the sequence is worked out before the finalize
        // below. A number ending in -0007 gives 8.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        const char* dash = text ? std::strrchr(text, '-') : nullptr;
        char* end = nullptr;
        if (dash) {
            const long long v = std::strtoll(dash + 1, &end, 10);
            if (end && *end == 0 && end != dash + 1) sequence = v + 1;
        }
    }
    sqlite3_finalize(s);
    // Pads to at least four digits, 8 becoming 0008; from 10,000 on the number simply grows
    // longer.
    const std::string number = fmt::format("{}{:04}", base, sequence);

    s = prepare(kInsertSale);
    bind_text(s, 1, number);
    bind_text(s, 2, "standard");
    // The columns a plain counter sale leaves open: table, customer, GSTIN, state code, shift,
    // discount type and notes.
    for (int i : {3, 4, 5, 6, 9, 17, 22}) sqlite3_bind_null(s, i);
    sqlite3_bind_int64(s, 7, 0);
    sqlite3_bind_int64(s, 8, data["user_id"].get<std::int64_t>());
    sqlite3_bind_double(s, 10, data["subtotal"].get<double>());
    sqlite3_bind_double(s, 11, data["cgst_amount"].get<double>());
    sqlite3_bind_double(s, 12, data["sgst_amount"].get<double>());
    sqlite3_bind_double(s, 13, 0);
    sqlite3_bind_double(s, 14, 0);
    sqlite3_bind_double(s, 15, data["tax_amount"].get<double>());
    sqlite3_bind_double(s, 16, 0);
    sqlite3_bind_double(s, 18, data["total"].get<double>());
    bind_text(s, 19, data["payment_method"].get<std::string>());
    bind_text(s, 20, "completed");
    bind_text(s, 21, "completed");
    check(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    // Must be read before the first line is inserted, as that insert replaces the last row id.
    const std::int64_t sale_id = sqlite3_last_insert_rowid(db);

    sqlite3_stmt* item = prepare(kInsertItem);
    for (const auto& line : data["items"]) {
        // The line statement is prepared once and reused. A reset keeps old bindings, but all 17
        // are bound again for each line, so nothing carries over.
        sqlite3_reset(item);
        sqlite3_bind_int64(item, 1, sale_id);
        const auto product = line["product_id"].get<std::int64_t>();
        const double quantity = line["quantity"].get<double>();
        sqlite3_bind_int64(item, 2, product);
        bind_text(item, 3, line["item_code"].get<std::string>());
        bind_text(item, 4, line["product_name"].get<std::string>());
        bind_text(item, 5, line["hsn_code"].get<std::string>());
        sqlite3_bind_double(item, 6, quantity);
        sqlite3_bind_double(item, 7, line["unit_price"].get<double>());
        sqlite3_bind_double(item, 8, line["gst_rate"].get<double>());
        sqlite3_bind_double(item, 9, 0);
        sqlite3_bind_double(item, 10, line["cgst_amount"].get<double>());
        sqlite3_bind_double(item, 11, line["sgst_amount"].get<double>());
        sqlite3_bind_double(item, 12, 0);
        sqlite3_bind_double(item, 13, 0);
        sqlite3_bind_double(item, 14, line["discount"].get<double>());
        sqlite3_bind_double(item, 15, line["taxable_amount"].get<double>());
        sqlite3_bind_double(item, 16, line["line_total"].get<double>());
        sqlite3_bind_null(item, 17);
        check(sqlite3_step(item), SQLITE_DONE);

        // Unlike the line insert, this and the log insert are prepared and finalized per line, so
        // ten lines cost twenty preparations.
        sqlite3_stmt* take = prepare(kTakeStock);
        sqlite3_bind_double(take, 1, -quantity);
        sqlite3_bind_int64(take, 2, product);
        check(sqlite3_step(take), SQLITE_DONE);
        sqlite3_finalize(take);

        sqlite3_stmt* log = prepare(kLog);
        sqlite3_bind_int64(log, 1, product);
        bind_text(log, 2, "sale");
        // The same signed change as the stock update, with the sale's id as its reference.
        sqlite3_bind_double(log, 3, -quantity);
        sqlite3_bind_int64(log, 4, sale_id);
        sqlite3_bind_null(log, 5);
        sqlite3_bind_int64(log, 6, data["user_id"].get<std::int64_t>());
        check(sqlite3_step(log), SQLITE_DONE);
        sqlite3_finalize(log);
    }
    sqlite3_finalize(item);
    // The commit lies inside the timed call, so the bare time includes making the sale durable.
    exec("COMMIT");
}

std::map<std::int64_t, double> g_dispatch_us;  // per history size

// One benchmark for one history size: build the database, time the first sale, run the pairs, then
// close. The order matters, as the bills need the user and token that the build sets.
void sale_create(benchmark::State& st, std::int64_t history) {
    const auto dir = open_bench_database();
    if (dir.empty()) {
        st.SkipWithError("no database folder");
        return;
    }
    build_database(history);
    std::vector<CallArgs> calls;
    std::vector<Json> bare;
    // 64 bills are made beforehand, so building JSON is not measured. Both lists hold the same
    // bills, and iterations cycle through them by index.
    for (std::size_t i = 0; i < 64; ++i) {
        bare.push_back(bill(i));
        calls.push_back(CallArgs{Json{{"data", bare.back()}}, false, g_token});
    }
    // Warm the dispatcher up on a call that does not touch the sales.
    if (!handle_command(*g_state, "tables_get_all", CallArgs{Json::object(), false, g_token}).ok) std::abort();
    // Has to come before the paired loop: after any sale today, from either side, no later one can
    // be the day's first. Kept apart, it does not weigh on the mean.
    const double first_ns = timed([&] {
        Reply r = handle_command(*g_state, "sales_create", calls[0]);
        if (!r.ok) std::abort();
    });
    // Both sides insert, so each iteration adds two sales to the same tables and each side takes
    // its next number from the newest sale, whichever side wrote it.
    const auto t = run_paired(
        st,
        [&](std::size_t i) {
            Reply r = handle_command(*g_state, "sales_create", calls[i % calls.size()]);
            if (!r.ok) {
                std::fprintf(stderr, "sales_create failed: %s\n", r.text.c_str());
                std::abort();
            }
            benchmark::DoNotOptimize(r);
        },
        [&](std::size_t i) { bare_sale(bare[i % bare.size()]); });
    st.counters["history"] = static_cast<double>(history);
    st.counters["dispatch_us"] = t.dispatch_ns / 1000;
    st.counters["bare_us"] = t.bare_ns / 1000;
    st.counters["ratio"] = t.dispatch_ns / t.bare_ns;
    st.counters["first_sale_us"] = first_ns / 1000;
    // Kept by size for the comparison in main, after this database is gone.
    g_dispatch_us[history] = t.dispatch_ns / 1000;
    close_bench_database(dir);
}

// Splits the comma-separated list: "1000,1000000" gives two sizes, empty parts are skipped, and an
// unset or empty variable means 1000. A part that does not start with a number makes stoll throw.
std::vector<std::int64_t> history_sizes() {
    std::vector<std::int64_t> out;
    const char* env = std::getenv("CORVELLO_BENCH_HISTORY");
    std::string list = env && *env ? env : "1000";
    std::size_t start = 0;
    // The equality lets a trailing comma through: start is then the list's length, substr gives an
    // empty part, and the loop ends.
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        const std::string part = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) out.push_back(std::stoll(part));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Registers one benchmark per size before any runs. The lambda copies size, because it is
    // called long after this loop has ended.
    for (const auto size : history_sizes())
        benchmark::RegisterBenchmark(fmt::format("sales_create_10_lines/history:{}", size).c_str(),
                                     [size](benchmark::State& st) { sale_create(st, size); })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(3000);  // fixed: the history is built once per run
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_dispatch_us.size() >= 2) {
        // The map is ordered by size, so its first entry is the smallest history and the base of
        // the comparison. Times of 100 and 105 us print as 1.00x and 1.05x.
        const double smallest = g_dispatch_us.begin()->second;
        for (const auto& [size, us] : g_dispatch_us)
            std::printf("history %lld: %.1f us per sale, %.2fx of history %lld\n", static_cast<long long>(size), us,
                        us / smallest, static_cast<long long>(g_dispatch_us.begin()->first));
    }
    return 0;
}
