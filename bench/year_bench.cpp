// The main road after a year of trading: 100,000 products, 1,000,000 sales of
// five lines (with their stock-log rows), purchases and returns, made by the
// generator below. Each command runs through the dispatcher against its bare
// statements with the SQLite C interface on the same connection, in
// alternating order, and the ratio is printed.
//
//   build/bench/corvello_year_bench                       # full year (a few minutes to generate)
//   CORVELLO_YEAR_SCALE=0.1 build/bench/corvello_year_bench
//   CORVELLO_YEAR_DB=/dev/shm/year.db build/bench/corvello_year_bench   # keep and reuse the data
#include "db/database.hpp"
#include "dispatch/registry.hpp"
#include "support.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <variant>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using namespace corvello;
using namespace corvello::bench;

double scale() {
    const char* s = std::getenv("CORVELLO_YEAR_SCALE");
    return s && *s ? std::atof(s) : 1.0;
}

int g_products = 0;
std::int64_t g_bare_sales = 0;  // numbers of the bare side's sales, never reused across runs
const char* kToken = "year-bench";

std::string day_text(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// A year of a busy shop, oldest first, so ids grow with time as they do in
// use. Amounts are plausible but not taxed: only the shapes matter here.
void generate(db::Connection& conn) {
    const double k = scale();
    g_products = static_cast<int>(100'000 * k);
    const std::int64_t sales = static_cast<std::int64_t>(1'000'000 * k);
    const int purchases = static_cast<int>(12'000 * k), returns = static_cast<int>(20'000 * k);
    const int parties = 2'000;
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto t0 = std::chrono::steady_clock::now();

    // One transaction of some ten million rows: a cache that holds it spares
    // spilling pages to the log over and over.
    conn.exec("PRAGMA cache_size = -4000000");
    db::Transaction tx(conn);
    conn.execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('owner', 'x', 'Owner', "
                 "'admin')");
    conn.execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (1, ?1, datetime('now', '+1 day'))",
                 kToken);
    for (int c = 1; c <= 20; ++c)
        conn.execute("INSERT INTO categories (name, sort_order) VALUES (?1, ?2)", fmt::format("Category {:02}", c), c);
    {
        auto st = conn.prepare(
            "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, "
            "unit, stock_quantity, low_stock_threshold, track_inventory, is_active) "
            "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)");
        for (int i = 0; i < g_products; ++i) {
            st.reset();
            st.bind_all(fmt::format("I{:06}", i), fmt::format("Brand {} Item {} {}g", i % 25, (i / 25) % 40, i % 10),
                        fmt::format("SKU-{:06}", i), fmt::format("890{:010}", i * 7919LL), "1006",
                        static_cast<std::int64_t>(i % 20 + 1), 10.0 + i % 500, 8.0 + i % 400, 5.0 * (i % 4), "pcs",
                        static_cast<double>(i % 60), 10.0, i % 50 != 0, i % 97 != 0);
            st.run();
        }
    }
    for (int p = 1; p <= parties; ++p) {
        conn.execute("INSERT INTO parties (name, mobile, type) VALUES (?1, ?2, ?3)", fmt::format("Party {:04}", p),
                     fmt::format("98{:08}", p), p % 10 == 0 ? "vendor" : "customer");
        conn.execute("INSERT INTO customers (name, phone) VALUES (?1, ?2)", fmt::format("Party {:04}", p),
                     fmt::format("98{:08}", p));
        if (p % 10 == 0) conn.execute("INSERT INTO suppliers (name) VALUES (?1)", fmt::format("Party {:04}", p));
    }

    const std::time_t end = std::time(nullptr) - 86400;  // nothing of today: the first sale of the day is timed
    const std::time_t start = end - 365 * 86400;
    auto sale = conn.prepare(
        "INSERT INTO sales (invoice_number, customer_id, user_id, subtotal, tax_amount, total, payment_method, "
        "created_at, updated_at) VALUES (?1,?2,1,?3,0,?3,'cash',?4,?4)");
    auto item = conn.prepare(
        "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, taxable_amount, line_total) "
        "VALUES (?1,?2,?3,?4,?5,?6,?6)");
    auto move = conn.prepare(
        "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, user_id, created_at) "
        "VALUES (?1,?2,?3,?4,1,?5)");
    std::string day;
    int sequence = 0;
    for (std::int64_t s = 0; s < sales; ++s) {
        const std::time_t at = start + static_cast<std::time_t>((365.0 * 86400) * s / sales);
        const std::string number_day = day_text(at, "%Y%m%d");
        sequence = number_day == day ? sequence + 1 : 1;
        day = number_day;
        const std::string created = day_text(at, "%Y-%m-%d %H:%M:%S");
        sale.reset();
        sale.bind_all(fmt::format("INV-{}-{:04}", day, sequence),
                      s % 3 == 0 ? std::optional<std::int64_t>(pick(1, parties)) : std::nullopt, 50.0, created);
        sale.run();
        const std::int64_t id = conn.last_insert_rowid();
        for (int l = 0; l < 5; ++l) {
            const int product = pick(1, g_products);
            item.reset();
            item.bind_all(id, static_cast<std::int64_t>(product), "Item", 1.0, 10.0, 10.0);
            item.run();
            move.reset();
            move.bind_all(static_cast<std::int64_t>(product), "sale", -1.0, id, created);
            move.run();
        }
    }
    for (int p = 0; p < purchases; ++p) {
        const std::time_t at = start + static_cast<std::time_t>((365.0 * 86400) * p / std::max(purchases, 1));
        const std::string created = day_text(at, "%Y-%m-%d %H:%M:%S");
        conn.execute("INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, total, purchase_date, "
                     "created_at) VALUES (?1, ?2, 1, 500, 500, ?3, ?3)",
                     fmt::format("PO-{}-{:05}", day_text(at, "%Y%m%d"), p), static_cast<std::int64_t>(pick(1, 200)),
                     created);
        const std::int64_t id = conn.last_insert_rowid();
        for (int l = 0; l < 5; ++l) {
            const int product = pick(1, g_products);
            conn.execute("INSERT INTO purchase_items (purchase_id, product_id, product_name, quantity, unit_price, "
                         "line_total) VALUES (?1, ?2, 'Item', 10, 8, 80)",
                         id, static_cast<std::int64_t>(product));
            move.reset();
            move.bind_all(static_cast<std::int64_t>(product), "purchase", 10.0, id, created);
            move.run();
        }
    }
    for (int r = 0; r < returns; ++r) {
        const std::int64_t sale_id = 1 + static_cast<std::int64_t>(r) * std::max<std::int64_t>(sales / std::max(returns, 1), 1);
        conn.execute("INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, total) "
                     "SELECT ?1, id, invoice_number, 1, 10, 10 FROM sales WHERE id = ?2",
                     fmt::format("CN-{:08}", r), sale_id);
        const std::int64_t id = conn.last_insert_rowid();
        conn.execute("INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, "
                     "unit_price, line_total) SELECT ?1, id, product_id, product_name, 1, 10, 10 FROM sale_items "
                     "WHERE sale_id = ?2 LIMIT 1",
                     id, sale_id);
    }
    tx.commit();
    conn.exec("ANALYZE");
    std::printf("generated %d products, %lld sales, %d purchases, %d returns in %.1f s\n", g_products,
                static_cast<long long>(sales), purchases, returns,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

// What a bare caller does with a statement: bind, read every column of
// every row into values it keeps. Prepared and finalized on every call, as a
// caller without a cache would (the first table), or prepared once and kept,
// reset and rebound per call, as a careful caller would (the second).
struct Value {
    std::string text;
    double number = 0;
};
using Params = std::vector<std::variant<std::int64_t, std::string>>;

bool g_prepared_once = false;  // set by each benchmark for its whole run

// The careful caller's statements, each text prepared on its first use.
class HeldStatements {
public:
    HeldStatements() = default;
    HeldStatements(const HeldStatements&) = delete;
    HeldStatements& operator=(const HeldStatements&) = delete;
    ~HeldStatements() { clear(); }
    sqlite3_stmt* get(const std::string& sql) {
        auto [it, fresh] = held_.try_emplace(sql, nullptr);
        if (fresh) check(sqlite3_prepare_v2(g_state->conn.handle(), sql.c_str(), -1, &it->second, nullptr), SQLITE_OK);
        return it->second;
    }
    // Before the connection closes.
    void clear() {
        for (auto& [sql, s] : held_) sqlite3_finalize(s);
        held_.clear();
    }

private:
    std::map<std::string, sqlite3_stmt*> held_;
};
HeldStatements g_held;

using Rows = std::vector<std::vector<Value>>;

Rows bare_rows(const std::string& sql, const Params& params = {}) {
    sqlite3_stmt* s = nullptr;
    if (g_prepared_once) s = g_held.get(sql);
    else check(sqlite3_prepare_v2(g_state->conn.handle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (auto* n = std::get_if<std::int64_t>(&params[i])) sqlite3_bind_int64(s, static_cast<int>(i + 1), *n);
        else {
            const auto& t = std::get<std::string>(params[i]);
            sqlite3_bind_text(s, static_cast<int>(i + 1), t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    Rows rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<Value> row(static_cast<std::size_t>(sqlite3_column_count(s)));
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                row[static_cast<std::size_t>(c)].text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                             static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            else row[static_cast<std::size_t>(c)].number = sqlite3_column_double(s, c);
        }
        rows.push_back(std::move(row));
    }
    check(rc, SQLITE_DONE);
    if (g_prepared_once) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    } else {
        sqlite3_finalize(s);
    }
    benchmark::DoNotOptimize(rows);
    return rows;
}

std::size_t bare(const std::string& sql, const Params& params = {}) { return bare_rows(sql, params).size(); }

// A bare write. The first table's writes have always gone through the
// connection (its statement cache, `exec` for a text without parameters);
// the second table's are held like its reads.
void bare_write(const std::string& sql, const Params& params = {}) {
    if (g_prepared_once) {
        bare(sql, params);
        return;
    }
    if (params.empty()) {
        g_state->conn.exec(sql.c_str());
        return;
    }
    auto st = g_state->conn.prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
        std::visit([&](const auto& v) { st.bind(static_cast<int>(i + 1), v); }, params[i]);
    st.run();
}

Reply dispatch(const char* command, Json args) {
    Reply r = handle_command(*g_state, command, CallArgs{std::move(args), false, kToken});
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %.300s\n", command, r.text.c_str());
        std::abort();
    }
    return r;
}

// Set for a row's first run in the process. The first call of a process
// pays for what every later call finds ready: the heap's pages faulted in
// from the system (tens of megabytes for the long lists, and costly on this
// virtual machine), the read lane's connection and schema, the statements'
// preparing. Whichever side ran first in the first iteration paid it all,
// and a long list runs one iteration per repetition; so each side runs once
// untimed before the row's first timing.
bool g_warm_up = false;

template <class D, class B>
void paired(benchmark::State& st, D&& d, B&& b) {
    if (g_warm_up) {
        d(0);
        b(0);
        g_warm_up = false;
    }
    const auto t = run_paired(st, d, b);
    st.counters["dispatch_us"] = t.dispatch_ns / 1000;
    st.counters["bare_us"] = t.bare_ns / 1000;
    st.counters["ratio"] = t.dispatch_ns / t.bare_ns;
}

#define PRODUCT_SELECT                                                                                         \
    "SELECT p.id, p.item_code, p.name, p.sku, p.barcode, p.hsn_code, p.category_id, c.name as category_name, " \
    "p.price, p.cost_price, p.gst_rate, p.cess_rate, p.unit, p.stock_quantity, p.low_stock_threshold, "        \
    "p.track_inventory, p.is_active FROM products p LEFT JOIN categories c ON p.category_id = c.id"

void barcode(benchmark::State& st) {
    paired(
        st,
        [](std::size_t i) {
            dispatch("products_get_by_barcode", {{"barcode", fmt::format("890{:010}", (i * 7877 % g_products) * 7919LL)}});
        },
        [](std::size_t i) {
            bare(PRODUCT_SELECT " WHERE (p.barcode = ?1 OR p.item_code = ?1) AND p.is_active = 1 "
                                "ORDER BY p.barcode IS ?1 DESC, p.id LIMIT 1",
                 {fmt::format("890{:010}", (i * 7877 % g_products) * 7919LL)});
        });
}

void code_search(benchmark::State& st) {
    paired(
        st, [](std::size_t i) { dispatch("products_search_by_code", {{"code", fmt::format("I0{:03}", i % 997)}}); },
        [](std::size_t i) {
            bare(PRODUCT_SELECT " WHERE p.is_active = 1 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE "
                                "?1) ORDER BY p.item_code LIMIT 10",
                 {fmt::format("I0{:03}%", i % 997)});
        });
}

// A sale of five lines to a customer; the bare side runs the same writes in
// one transaction, its number read the same way.
void sale_create(benchmark::State& st) {
    auto data = [](std::size_t i) {
        Json items = Json::array();
        for (int l = 0; l < 5; ++l)
            items.push_back({{"product_id", 1 + static_cast<std::int64_t>((i * 5 + l) * 131 % g_products)},
                             {"product_name", "Item"}, {"quantity", 1}, {"unit_price", 10}, {"discount", 0},
                             {"line_total", 10}});
        return Json{{"user_id", 1}, {"customer_id", 1 + static_cast<std::int64_t>(i % 1000)}, {"subtotal", 50},
                    {"tax_amount", 0}, {"total", 50}, {"payment_method", "cash"}, {"items", items}};
    };
    paired(
        st, [&](std::size_t i) { dispatch("sales_create", {{"data", data(i)}}); },
        [&](std::size_t i) {
            const auto customer = static_cast<std::int64_t>(1 + i % 1000);
            bare_write("BEGIN");
            const std::string base = fmt::format("BAR-{}-", std::time(nullptr));
            bare("SELECT invoice_number FROM sales WHERE invoice_number LIKE ?1 ORDER BY id DESC LIMIT 1",
                 {"INV-" + day_text(std::time(nullptr), "%Y%m%d") + "-%"});
            bare("SELECT name, mobile, email, gstin, billing_address FROM parties WHERE id = ?1", {customer});
            bare("SELECT id FROM customers WHERE name = ?1 LIMIT 1", {fmt::format("Party {:04}", 1 + i % 1000)});
            bare_write("INSERT INTO sales (invoice_number, customer_id, user_id, subtotal, tax_amount, total, "
                       "payment_method) VALUES (?1, ?2, 1, 50, 0, 50, 'cash')",
                       {fmt::format("{}{:08}", base, ++g_bare_sales), customer});
            const auto id = g_state->conn.last_insert_rowid();
            for (int l = 0; l < 5; ++l) {
                const auto product = 1 + static_cast<std::int64_t>((i * 5 + l) * 131 % g_products);
                bare_write("INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, "
                           "taxable_amount, line_total) VALUES (?1, ?2, 'Item', 1, 10, 10, 10)",
                           {id, product});
                bare_write("UPDATE products SET stock_quantity = stock_quantity - 1, updated_at = datetime('now') "
                           "WHERE id = ?1 AND track_inventory = 1",
                           {product});
                bare_write("INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, "
                           "user_id) VALUES (?1, 'sale', -1, ?2, 1)",
                           {product, id});
            }
            bare_write("UPDATE customers SET total_purchases = total_purchases + 50, updated_at = datetime('now') "
                       "WHERE id = ?1",
                       {customer});
            bare_write("COMMIT");
        });
}

constexpr const char* kSaleList =
    "SELECT s.id, s.invoice_number, s.order_type, s.table_id, s.customer_id, c.name, s.user_id, u.full_name, "
    "s.subtotal, s.tax_amount, s.total, s.payment_method, s.payment_status, s.status, s.notes, s.created_at "
    "FROM sales s LEFT JOIN customers c ON s.customer_id = c.id LEFT JOIN users u ON s.user_id = u.id WHERE 1=1 "
    "ORDER BY s.created_at DESC, s.id DESC LIMIT 200";
constexpr const char* kSaleHead =
    "SELECT s.cess_amount, s.cgst_amount, s.created_at, c.gstin, s.customer_id, c.name, s.discount_amount, "
    "s.discount_type, s.id, s.igst_amount, s.invoice_number, s.is_interstate, s.notes, s.order_type, "
    "s.payment_method, s.payment_status, s.sgst_amount, s.status, s.subtotal, s.tax_amount, s.total, "
    "u.full_name FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
    "LEFT JOIN users u ON s.user_id = u.id WHERE s.id = ?1";
constexpr const char* kSaleLines =
    "SELECT si.cess_amount, si.cess_rate, si.cgst_amount, si.discount, si.gst_rate, si.hsn_code, si.id, "
    "si.igst_amount, si.item_code, si.line_total, si.notes, si.product_id, si.product_name, si.quantity, "
    "(SELECT COALESCE(SUM(ri.quantity), 0) FROM sales_returns sr JOIN return_items ri ON ri.return_id = sr.id "
    "WHERE sr.sale_id = si.sale_id AND ri.sale_item_id = si.id), "
    "si.sgst_amount, si.taxable_amount, si.unit_price FROM sale_items si WHERE si.sale_id = ?1 ORDER BY si.id";

// A sale's detail as sales_get_by_id reads it, in one read transaction: the
// head, the lines, and the returned sums per line.
constexpr const char* kDetailHead =
    "SELECT s.cess_amount, s.cgst_amount, s.created_at, c.address, "
    "COALESCE(NULLIF(s.customer_gstin, ''), c.gstin), s.customer_id, c.name, s.customer_state_code, "
    "s.discount_amount, s.discount_type, s.id, s.igst_amount, s.invoice_number, s.is_interstate, s.notes, s.order_type, "
    "s.payment_method, s.payment_status, s.sgst_amount, s.status, s.subtotal, s.tax_amount, s.total, "
    "u.full_name FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
    "LEFT JOIN users u ON s.user_id = u.id WHERE s.id = ?1";
constexpr const char* kDetailLines =
    "SELECT si.cess_amount, si.cess_rate, si.cgst_amount, si.discount, si.gst_rate, si.hsn_code, si.id, "
    "si.igst_amount, si.item_code, si.line_total, si.notes, si.product_id, si.product_name, si.quantity, "
    "0.0, si.sgst_amount, si.taxable_amount, p.unit, si.unit_price FROM sale_items si "
    "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ?1 ORDER BY si.id";
constexpr const char* kDetailReturned =
    "SELECT ri.sale_item_id, SUM(ri.quantity) FROM sales_returns sr "
    "JOIN return_items ri ON ri.return_id = sr.id WHERE sr.sale_id = ?1 GROUP BY ri.sale_item_id";

// The sales history tab: the 200 newest sales, then each one's detail. Both
// sides read the sales their list names (the newest are the ones the
// sale_create row has just made, not the generated year's last), and both
// run the command's statements.
void history_page(benchmark::State& st) {
    paired(
        st,
        [](std::size_t) {
            Reply list = dispatch("sales_get_all", {{"limit", 200}});
            for (const auto& s : Json::parse(list.text)) dispatch("sales_get_by_id", {{"id", s["id"]}});
        },
        [](std::size_t) {
            for (const auto& sale : bare_rows(kSaleList)) {
                const auto id = static_cast<std::int64_t>(sale[0].number);
                bare_write("BEGIN");
                bare(kDetailHead, {id});
                bare(kDetailLines, {id});
                bare(kDetailReturned, {id});
                bare_write("COMMIT");
            }
        });
}

// Where the history page's time goes, per sale detail, each part timed over
// the same 200 sales (CORVELLO_YEAR_PARTS=1 instead of the tables): the
// fewer statements this row's bare side ran before, the command's own
// statements run bare, the registered command without the access check, the
// whole dispatched call, and the page's parse of the list.
int history_parts() {
    g_prepared_once = true;
    std::vector<std::int64_t> ids;
    for (const auto& sale : bare_rows(kSaleList)) ids.push_back(static_cast<std::int64_t>(sale[0].number));
    const auto* entry = command_registry().find("sales_get_by_id");
    const Caller caller{1, "admin", kToken};
    const std::string list = dispatch("sales_get_all", {{"limit", 200}}).text;
    const std::vector<std::pair<const char*, std::function<void(std::int64_t)>>> parts = {
        {"bare: head, lines with returned sums (the two shorter statements, each its own read)",
         [](std::int64_t id) {
             bare(kSaleHead, {id});
             bare(kSaleLines, {id});
         }},
        {"bare: the command's statements (begin, head, lines, returned sums, commit)",
         [](std::int64_t id) {
             bare("BEGIN");
             bare(kDetailHead, {id});
             bare(kDetailLines, {id});
             bare(kDetailReturned, {id});
             bare("COMMIT");
         }},
        {"the registered command (arguments, command, answer), no access check",
         [&](std::int64_t id) {
             Reply r = entry->run(*g_state, CallArgs{Json{{"id", id}}, false, kToken}, caller);
             benchmark::DoNotOptimize(r);
         }},
        {"the dispatched call (access check from the kept session)",
         [](std::int64_t id) { dispatch("sales_get_by_id", {{"id", id}}); }},
        {"the page's parse of the list, per sale",
         [&](std::int64_t) {
             Json parsed = Json::parse(list);
             benchmark::DoNotOptimize(parsed);
         }},
    };
    // Round by round, every part in turn, so a busy moment of the machine
    // falls on all of them alike.
    constexpr int kRounds = 60;
    std::vector<double> ns(parts.size(), 0);
    for (int r = -1; r < kRounds; ++r) {  // round -1 warms up
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const double t = timed([&] {
                for (auto id : ids) parts[p].second(id);
            });
            if (r >= 0) ns[p] += t;
        }
    }
    for (std::size_t p = 0; p < parts.size(); ++p) {
        double per = ns[p] / (kRounds * static_cast<double>(ids.size()));
        if (std::string_view(parts[p].first).starts_with("the page's")) per /= static_cast<double>(ids.size());
        std::printf("%8.2f us  %s\n", per / 1000, parts[p].first);
    }
    return 0;
}

// One load of the dashboard's lists that this build has (the report
// aggregations are not built yet).
void dashboard(benchmark::State& st, const char* command, Json args, std::vector<std::string> sqls) {
    paired(
        st, [&](std::size_t) { dispatch(command, args); },
        [&](std::size_t) {
            for (const auto& sql : sqls) bare(sql);
        });
}

void products_all(benchmark::State& st) {
    paired(
        st, [](std::size_t) { dispatch("products_get_all", {{"filters", nullptr}}); },
        [](std::size_t) { bare(PRODUCT_SELECT " WHERE 1=1 AND p.is_active = 1 ORDER BY p.name"); });
}

constexpr const char* kLowStock =
    "SELECT p.id, p.name, p.sku, p.stock_quantity, p.low_stock_threshold, p.unit, c.name, p.price, "
    "p.cost_price FROM products p LEFT JOIN categories c ON p.category_id = c.id WHERE p.is_active = 1 "
    "AND p.track_inventory = 1 AND p.stock_quantity <= p.low_stock_threshold ORDER BY p.name";
// The returns with their sale's customer, then every line with its share of
// the sale line's cess in one scan. The command reads the same rows in one
// statement, each return's lines beside it, ordered return by return.
constexpr const char* kReturns =
    "SELECT sr.created_at, COALESCE(NULLIF(s.customer_gstin, ''), c.gstin), c.name, "
    "s.customer_state_code, sr.id, sr.invoice_number, COALESCE(s.is_interstate, 0), sr.reason, "
    "sr.return_number, sr.sale_id, sr.status, sr.subtotal, sr.tax_amount, sr.total, u.full_name "
    "FROM sales_returns sr LEFT JOIN users u ON sr.user_id = u.id LEFT JOIN sales s ON sr.sale_id = s.id "
    "LEFT JOIN customers c ON s.customer_id = c.id ORDER BY sr.created_at DESC, sr.id DESC";
constexpr const char* kReturnLines =
    "SELECT ri.return_id, ri.line_total, ri.product_id, ri.product_name, ri.quantity, ri.sale_item_id, "
    "ri.tax_amount, ri.unit_price, "
    "CASE WHEN si.quantity > 0 THEN si.cess_amount * (ri.quantity / si.quantity) ELSE 0 END "
    "FROM return_items ri LEFT JOIN sale_items si ON si.id = ri.sale_item_id ORDER BY ri.id";
constexpr const char* kParties =
    "SELECT id, name, COALESCE(mobile,''), COALESCE(email,''), COALESCE(gstin,''), COALESCE(pan,''), "
    "type, COALESCE(billing_address,''), COALESCE(shipping_address,''), COALESCE(state_code,''), "
    "opening_balance, total_purchases, total_sales, COALESCE(notes,''), created_at, updated_at FROM "
    "parties WHERE is_active = 1 ORDER BY name";

// The second table's rows carry this before their name.
constexpr std::string_view kOncePrefix = "once/";

// Each row of the main road twice, one after the other: against bare
// statements prepared on every call, then against statements prepared once.
void register_road() {
    using Run = std::function<void(benchmark::State&)>;
    const std::vector<std::tuple<std::string, Run, benchmark::TimeUnit>> road = {
        {"barcode", barcode, benchmark::kMicrosecond},
        {"code_search", code_search, benchmark::kMicrosecond},
        {"sale_create", sale_create, benchmark::kMicrosecond},
        {"history_page", history_page, benchmark::kMillisecond},
        {"dashboard/low_stock",
         [](benchmark::State& st) { dashboard(st, "inventory_get_low_stock", Json::object(), {kLowStock}); },
         benchmark::kMillisecond},
        {"dashboard/sales_returns",
         [](benchmark::State& st) {
             dashboard(st, "sales_returns_get_all", Json::object(), {kReturns, kReturnLines});
         },
         benchmark::kMillisecond},
        {"dashboard/parties", [](benchmark::State& st) { dashboard(st, "parties_get_all", Json::object(), {kParties}); },
         benchmark::kMillisecond},
        {"products_all", products_all, benchmark::kMillisecond},
    };
    for (const auto& [name, run, unit] : road) {
        for (const bool once : {false, true}) {
            const std::string full = once ? std::string(kOncePrefix) + name : name;
            auto warmed = std::make_shared<bool>(false);
            auto* b = benchmark::RegisterBenchmark(full.c_str(), [run = run, once, warmed](benchmark::State& st) {
                g_prepared_once = once;
                g_warm_up = !*warmed;
                *warmed = true;
                run(st);
            });
            b->Unit(unit);
            // A few iterations at least, so that each side goes first about
            // as often as the other.
            if (unit == benchmark::kMillisecond) b->MinTime(3.0);
        }
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.run_name.function_name;  // without the min_time suffix
            const bool once = name.starts_with(kOncePrefix);
            if (once) name.erase(0, kOncePrefix.size());
            auto& f = (once ? once_ : each_)[name];  // summed over repetitions
            for (const char* c : {"dispatch_us", "bare_us", "ratio"}) f[c] += run.counters.at(c).value;
            f["runs"] += 1;
        }
    }
    void print() const {
        print_table("main road after a year", each_);
        print_table("main road after a year, bare statements prepared once", once_);
    }

private:
    using Figures = std::map<std::string, std::map<std::string, double>>;
    static void print_table(const char* title, const Figures& figures) {
        if (figures.empty()) return;
        std::printf("\n%s\n%-36s %14s %14s %7s\n", title, "name", "dispatch_us", "bare_us", "ratio");
        for (const auto& [name, f] : figures)
            std::printf("%-36s %14.1f %14.1f %7.2f\n", name.c_str(), f.at("dispatch_us") / f.at("runs"),
                        f.at("bare_us") / f.at("runs"), f.at("ratio") / f.at("runs"));
    }
    Figures each_, once_;
};

// Makes the year in a child process that leaves the file as a shop's own
// program would: written, analysed and checkpointed, its log emptied. The
// benchmark then opens it afresh, so a run right after generating starts
// from the same state as every later run.
bool generate_file(const std::filesystem::path& path) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0) {
        // Millions of statements in one transaction: without these, glibc
        // hands the heap's top back to the system after nearly every one.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        auto conn = db::open_database_at(path);
        generate(conn);
        std::error_code ec;
        const auto log_bytes = std::filesystem::file_size(path.string() + "-wal", ec);
        conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        std::printf("log of %.0f MB checkpointed and emptied\n", ec ? 0.0 : static_cast<double>(log_bytes) / 1e6);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::filesystem::path dir, path;
    const char* keep = std::getenv("CORVELLO_YEAR_DB");
    if (keep && *keep) path = keep;
    else {
        dir = open_bench_database();
        if (dir.empty()) return 1;
        g_state.reset();
        path = dir / "corvello.db";
    }
    if (!dir.empty() || !std::filesystem::exists(path)) {
        if (!generate_file(path)) {
            std::fprintf(stderr, "generating the year failed\n");
            return 1;
        }
    }
    g_state = std::make_unique<DbState>(db::open_database_at(path));
    g_products = static_cast<int>(db::query_value<std::int64_t>(g_state->conn, "SELECT MAX(id) FROM products").value_or(0));
    if (std::getenv("CORVELLO_YEAR_PARTS")) {
        const int rc = history_parts();
        g_held.clear();
        if (!dir.empty()) close_bench_database(dir);
        return rc;
    }
    register_road();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    reporter.print();
    benchmark::Shutdown();
    g_held.clear();
    if (!dir.empty()) close_bench_database(dir);
    return 0;
}
