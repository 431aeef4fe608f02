// Opening the database: the data directory, the connection settings, the
// schema (with the stock-log rebuild) and the default settings.
#include "db/log.hpp"
#include "support.hpp"

#include <spdlog/sinks/ostream_sink.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace corvello::testing {
namespace {

using db::Connection;

// Every row of a one-column query, as text.
std::vector<std::string> texts(Connection& c, const std::string& sql) {
    // Rows keep the order of the query. Callers that need several columns join them with || in
    // SQL, which lets a whole row be compared as one string.
    std::vector<std::string> out;
    auto st = c.prepare(sql);
    while (st.step()) out.push_back(st.get<std::string>(0));
    return out;
}

// Dereferences the result without a check, so the query must yield a value. COUNT does, and so
// does MAX on a table with rows.
std::int64_t count(Connection& c, const std::string& sql) { return *db::query_value<std::int64_t>(c, sql); }

// The message of a failed start-up, or nullopt when it succeeded.
std::optional<std::string> startup_failure(const std::function<void()>& start) {
    // Catches StartupError alone; another kind of exception escapes and fails the test, so a
    // failure of the wrong type is not mistaken for the expected one.
    try {
        start();
    } catch (const db::StartupError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// Records of the given log targets while alive, as "level|message" lines.
class LogCapture {
public:
    // Attaches one shared sink to each target and lowers the level to info, so info and error
    // records arrive and debug ones do not. With the pattern below, a record reads "info|Database
    // migrations completed".
    explicit LogCapture(std::vector<const char*> targets) : targets_(std::move(targets)) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
        sink_->set_pattern("%l|%v");
        for (auto* t : targets_) {
            auto& logger = log_target(t);
            logger.sinks().push_back(sink_);
            logger.set_level(spdlog::level::info);
        }
    }
    // Removes all sinks of a target and switches it off instead of restoring what was there, so a
    // target should have one capture at a time. The loggers must let go of the sink here, because
    // it writes into out_, which dies with this object.
    ~LogCapture() {
        for (auto* t : targets_) {
            auto& logger = log_target(t);
            logger.sinks().clear();
            logger.set_level(spdlog::level::off);
        }
    }
    // Splits the whole text again on each call, so it can be used while capturing goes on. Nothing
    // is reset between calls: counts cover all starts since construction.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Compares whole lines, level included; the comparison adds 1 or 0.
    int count_of(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines()) n += l == line;
        return n;
    }

private:
    std::vector<const char*> targets_;
    // Declared before sink_, which holds a reference to it, so it is built first and destroyed
    // last.
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// Sets an environment variable (or removes it with nullopt) for one scope.
class EnvVar {
public:
    // Copies the old value, because the pointer from getenv may not survive the setenv below. An
    // unset variable and an empty one stay distinct: old_ is empty only for the former.
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // Puts the old value back, or removes the variable if it did not exist before.
    ~EnvVar() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Compared as a list, so a table created in another place fails as well as a missing one. The
// number is the column count: {"settings", 2} stands for key and value. Adding a column or table
// to the schema means a change here.
const std::vector<std::pair<std::string, int>> kTables = {
    {"users", 8},
    {"sessions", 6},
    {"shifts", 7},
    {"categories", 7},
    {"products", 19},
    {"customers", 11},
    {"tables_restaurant", 8},
    {"sales", 25},
    {"sale_items", 19},
    {"held_bills", 11},
    {"inventory_movements", 8},
    {"activity_logs", 7},
    {"settings", 2},
    {"suppliers", 9},
    {"purchases", 11},
    {"purchase_items", 10},
    {"sales_returns", 11},
    {"return_items", 9},
    {"parties", 17},
    {"service_categories", 7},
    {"services", 12},
    {"amc_contracts", 16},
    {"purchase_orders", 14},
    {"purchase_order_items", 10},
    {"purchase_returns", 12},
    {"purchase_return_items", 10},
    {"tasks", 10},
    {"chat_messages", 6},
    {"app_integrations", 7},
    {"bill_endings", 6},
};

// The text form that indexes_of builds, in creation order. An index on several columns lists them
// separated by commas in index order, as in idx_chat_pair. Indexes that SQLite makes itself for
// UNIQUE or PRIMARY KEY are not listed.
const std::vector<std::string> kIndexes = {
    "idx_products_item_code products(item_code)",
    "idx_products_barcode products(barcode)",
    "idx_products_sku products(sku)",
    "idx_products_hsn products(hsn_code)",
    "idx_products_category products(category_id)",
    "idx_sales_created sales(created_at)",
    "idx_sales_user sales(user_id)",
    "idx_sales_status sales(status)",
    "idx_sale_items_sale sale_items(sale_id)",
    "idx_sale_items_hsn sale_items(hsn_code)",
    "idx_inventory_movements_product inventory_movements(product_id)",
    "idx_activity_logs_user activity_logs(user_id)",
    "idx_sessions_token sessions(token)",
    "idx_shifts_user shifts(user_id)",
    "idx_held_bills_user held_bills(user_id)",
    "idx_customers_gstin customers(gstin)",
    "idx_purchases_supplier purchases(supplier_id)",
    "idx_purchases_date purchases(purchase_date)",
    "idx_purchase_items_purchase purchase_items(purchase_id)",
    "idx_sales_returns_sale sales_returns(sale_id)",
    "idx_suppliers_gstin suppliers(gstin)",
    "idx_return_items_sale_item return_items(sale_item_id)",
    "idx_return_items_return return_items(return_id)",
    "idx_parties_type parties(type)",
    "idx_parties_mobile parties(mobile)",
    "idx_parties_gstin parties(gstin)",
    "idx_services_category services(category_id)",
    "idx_amc_party amc_contracts(party_id)",
    "idx_amc_end_date amc_contracts(end_date)",
    "idx_amc_status amc_contracts(status)",
    "idx_po_party purchase_orders(party_id)",
    "idx_po_status purchase_orders(status)",
    "idx_po_items_po purchase_order_items(po_id)",
    "idx_preturns_purchase purchase_returns(purchase_id)",
    "idx_preturn_items_return purchase_return_items(return_id)",
    "idx_tasks_status tasks(status)",
    "idx_tasks_assignee tasks(assignee_id)",
    "idx_chat_pair chat_messages(sender_id,recipient_id)",
    "idx_chat_created chat_messages(created_at)",
    "idx_held_bills_counter_user held_bills(counter_user_id)",
    "idx_bill_endings_ended bill_endings(ended_at)",
};

// Each entry reads "table.column>target action", as foreign_keys_of builds it. It is a set, so the
// order does not count. CASCADE appears on line tables that vanish with their document; NO ACTION
// makes the delete of a referenced row fail.
const std::set<std::string> kForeignKeys = {
    "sessions.user_id>users NO ACTION",
    "shifts.user_id>users NO ACTION",
    "products.category_id>categories NO ACTION",
    "sales.table_id>tables_restaurant NO ACTION",
    "sales.customer_id>customers NO ACTION",
    "sales.user_id>users NO ACTION",
    "sales.shift_id>shifts NO ACTION",
    "sale_items.sale_id>sales CASCADE",
    "sale_items.product_id>products NO ACTION",
    "held_bills.user_id>users NO ACTION",
    "held_bills.table_id>tables_restaurant NO ACTION",
    "held_bills.customer_id>customers NO ACTION",
    "held_bills.counter_user_id>users NO ACTION",
    "inventory_movements.product_id>products NO ACTION",
    "inventory_movements.user_id>users NO ACTION",
    "activity_logs.user_id>users NO ACTION",
    "purchases.supplier_id>suppliers NO ACTION",
    "purchases.user_id>users NO ACTION",
    "purchase_items.purchase_id>purchases CASCADE",
    "purchase_items.product_id>products NO ACTION",
    "sales_returns.sale_id>sales NO ACTION",
    "sales_returns.user_id>users NO ACTION",
    "return_items.return_id>sales_returns CASCADE",
    "services.category_id>service_categories NO ACTION",
    "amc_contracts.party_id>parties NO ACTION",
    "amc_contracts.service_id>services NO ACTION",
    "purchase_orders.party_id>parties NO ACTION",
    "purchase_orders.user_id>users NO ACTION",
    "purchase_orders.converted_purchase_id>purchases NO ACTION",
    "purchase_order_items.po_id>purchase_orders CASCADE",
    "purchase_returns.purchase_id>purchases NO ACTION",
    "purchase_returns.user_id>users NO ACTION",
    "purchase_return_items.return_id>purchase_returns CASCADE",
    "tasks.assignee_id>users NO ACTION",
    "tasks.created_by>users NO ACTION",
    "chat_messages.sender_id>users NO ACTION",
    "chat_messages.recipient_id>users NO ACTION",
};

// In insertion order, because settings_of sorts by rowid. All values are text, including the flags
// "true" and "false" and the rate "0".
const std::vector<std::pair<std::string, std::string>> kDefaults = {
    {"business_name", ""},
    {"business_address", ""},
    {"business_phone", ""},
    {"business_email", ""},
    {"business_gstin", ""},
    {"business_state_code", ""},
    {"business_tax_number", ""},
    {"business_mode", "retail"},
    {"gst_enabled", "false"},
    {"default_tax_rate", "0"},
    {"currency_symbol", "\xE2\x82\xB9"},
    {"thermal_printer_name", ""},
    {"bill_printer_name", ""},
    {"kot_printer_name", ""},
    {"receipt_paper_size", "80mm"},
    {"bill_paper_size", "A4"},
    {"theme_mode", "light"},
    {"setup_completed", "false"},
    {"price_includes_gst", "false"},
    {"invoice_terms", "Goods once sold will not be taken back.\nAll disputes subject to local jurisdiction."},
    {"invoice_footer_note", "Thank you for your business!"},
    {"auto_round_off", "true"},
    {"sample_data_loaded", "false"},
};

// Tables in creation order with their column counts.
std::vector<std::pair<std::string, int>> tables_of(Connection& c) {
    std::vector<std::pair<std::string, int>> out;
    auto st = c.prepare(
        "SELECT m.name, (SELECT COUNT(*) FROM pragma_table_info(m.name)) FROM sqlite_master m "
        "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.rowid");
    while (st.step()) out.emplace_back(st.get<std::string>(0), static_cast<int>(st.get<std::int64_t>(1)));
    return out;
}

// Declared indexes in creation order as "name table(columns)".
std::vector<std::string> indexes_of(Connection& c) {
    // The inner query sorts by seqno before group_concat joins the names, because the order of the
    // joined names follows the rows it is fed. Automatic indexes have no SQL text, which is how
    // they are filtered out.
    return texts(c,
                 "SELECT m.name || ' ' || m.tbl_name || '(' || "
                 "(SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) "
                 "|| ')' FROM sqlite_master m WHERE m.type = 'index' AND m.sql IS NOT NULL ORDER BY m.rowid");
}

// "from" and "table" are SQL keywords and need the quotes. The result goes into a set, so callers
// do not depend on the order in which SQLite lists the references.
std::set<std::string> foreign_keys_of(Connection& c) {
    auto rows = texts(c,
                      "SELECT m.name || '.' || f.\"from\" || '>' || f.\"table\" || ' ' || f.on_delete "
                      "FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table'");
    return {rows.begin(), rows.end()};
}

// Sorted by rowid, so an updated setting keeps its place while one that was deleted and added
// again moves to the end.
std::vector<std::pair<std::string, std::string>> settings_of(Connection& c) {
    std::vector<std::pair<std::string, std::string>> out;
    auto st = c.prepare("SELECT key, value FROM settings ORDER BY rowid");
    while (st.step()) out.emplace_back(st.get<std::string>(0), st.get<std::string>(1));
    return out;
}

// The whole stored schema, to compare two starts.
std::vector<std::string> schema_text(Connection& c) {
    // Automatic indexes have a NULL definition, and joining NULL with || would make the whole row
    // NULL, hence the IFNULL.
    return texts(c, "SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master ORDER BY rowid");
}

// ---------------------------------------------------------------- new file

using NewDatabaseTest = DbTest;

TEST_F(NewDatabaseTest, HasEveryTableIndexAndReference) {
    EXPECT_EQ(tables_of(conn()), kTables);
    EXPECT_EQ(indexes_of(conn()), kIndexes);
    EXPECT_EQ(foreign_keys_of(conn()), kForeignKeys);
    // The name of the table used while rebuilding the stock log; a new file must not be left with
    // one.
    EXPECT_EQ(count(conn(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'inventory_movements_new'"), 0);
}

TEST_F(NewDatabaseTest, HoldsExactlyTheDefaultSettings) {
    EXPECT_EQ(settings_of(conn()), kDefaults);
    auto symbol = *db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = 'currency_symbol'");
    EXPECT_EQ(symbol, std::string("\xE2\x82\xB9"));
    // Three bytes for one character. A symbol that had been encoded twice would be longer.
    EXPECT_EQ(symbol.size(), 3u);
    auto terms = *db::query_value<std::string>(conn(), "SELECT value FROM settings WHERE key = 'invoice_terms'");
    // The first sentence has 39 characters and the second 43, which with one line break makes 83.
    // A backslash and an n stored as two characters would give 84 and no line break on the next
    // line.
    EXPECT_EQ(terms.size(), 83u);
    EXPECT_EQ(std::count(terms.begin(), terms.end(), '\n'), 1);
    EXPECT_NE(terms.back(), '\n');
}

TEST_F(NewDatabaseTest, RunsInWalModeWithForeignKeysEnforced) {
    EXPECT_EQ(*db::query_value<std::string>(conn(), "PRAGMA journal_mode"), "wal");
    // SQLite keeps this setting per connection and not in the file, so opening has to switch it on
    // each time.
    EXPECT_EQ(*db::query_value<std::int64_t>(conn(), "PRAGMA foreign_keys"), 1);
    try {
        conn().execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, ?2, ?3)", 42, "t", "2030-01-01");
        FAIL() << "a session naming a missing user was stored";
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "FOREIGN KEY constraint failed");
    }
}

// The engine's text for a statement, or "" when it ran.
std::string refusal(Connection& c, const std::string& sql) {
    // Can run several statements at once. The first failing one ends the run and those before it
    // stay in effect, so an empty result means that all of them ran.
    try {
        c.exec(sql.c_str());
        return "";
    } catch (const db::DbError& e) {
        return e.what();
    }
}

TEST_F(NewDatabaseTest, ConstraintsAndDefaultsHold) {
    auto& c = conn();
    // Asserted because everything below relies on these rows having id 1. The products p1 and p2
    // both leave sku, barcode and item_code NULL, which UNIQUE allows any number of times, while
    // p3 takes the empty string, which is a value like any other.
    ASSERT_EQ(refusal(c,
                      "INSERT INTO users (username, password_hash, full_name, role) VALUES ('a', 'h', 'A', 'admin');"
                      "INSERT INTO products (name, price) VALUES ('p1', 1), ('p2', 2);"
                      "INSERT INTO products (name, price, sku, barcode, item_code) VALUES ('p3', 3, '', '', '');"
                      "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method, discount_type)"
                      " VALUES ('INV-1', 1, 10, 10, 'cash', NULL);"
                      "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, line_total)"
                      " VALUES (1, 1, 'p1', 1, 10, 10);"
                      "INSERT INTO parties (name) VALUES ('v');"
                      "INSERT INTO purchase_orders (po_number, party_id, user_id) VALUES ('PO-1', 1, 1);"
                      "INSERT INTO purchase_order_items (po_id, product_id, product_name) VALUES (1, 1, 'p1');"),
              "");

    // The expected CHECK messages repeat the constraint as it is written in the schema, so even a
    // change of spacing or order there shows up here. The empty sku, barcode and item_code collide
    // with p3, not with the NULLs of p1 and p2.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"INSERT INTO products (name, price, sku) VALUES ('x', 1, '')", "UNIQUE constraint failed: products.sku"},
        {"INSERT INTO products (name, price, barcode) VALUES ('x', 1, '')",
         "UNIQUE constraint failed: products.barcode"},
        {"INSERT INTO products (name, price, item_code) VALUES ('x', 1, '')",
         "UNIQUE constraint failed: products.item_code"},
        {"INSERT INTO settings (key, value) VALUES ('theme_mode', 'dark')", "UNIQUE constraint failed: settings.key"},
        {"INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method)"
         " VALUES ('INV-2', 1, 1, 1, 'cheque')",
         "CHECK constraint failed: payment_method IN ('cash', 'card', 'upi', 'other')"},
        {"INSERT INTO users (username, password_hash, full_name, role) VALUES ('b', 'h', 'B', 'owner')",
         "CHECK constraint failed: role IN ('admin', 'manager', 'cashier')"},
        {"INSERT INTO purchase_orders (po_number, user_id, status) VALUES ('PO-2', 1, 'open')",
         "CHECK constraint failed: status IN ('draft', 'sent', 'confirmed', 'received', 'cancelled')"},
        {"INSERT INTO tasks (title, status) VALUES ('t', 'done')",
         "CHECK constraint failed: status IN ('pending', 'in-progress', 'completed')"},
        {"INSERT INTO inventory_movements (product_id, type, quantity_change, user_id) VALUES (1, 'gift', 1, 1)",
         "CHECK constraint failed: type IN ('sale', 'purchase', 'adjustment', 'return', 'purchase_return', "
         "'sale_return', 'damage', 'expired')"},
        {"DELETE FROM users WHERE id = 1", "FOREIGN KEY constraint failed"},
        {"DELETE FROM parties WHERE id = 1", "FOREIGN KEY constraint failed"},
    };
    // Has to run before the documents are deleted below: party 1 is held by purchase order 1
    // alone, and without that order its delete would succeed.
    for (const auto& [sql, message] : refused) EXPECT_EQ(refusal(c, sql), message) << sql;

    // Cascades remove the lines with their document.
    ASSERT_EQ(refusal(c, "DELETE FROM sales WHERE id = 1; DELETE FROM purchase_orders WHERE id = 1;"), "");
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sale_items"), 0);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM purchase_order_items"), 0);

    // Product 1 was inserted with a name and a price, so the other values are column defaults.
    // Decimal columns print as "10.0" and "0.0", integer flags as "1".
    auto product = texts(c,
                         "SELECT unit || ' ' || low_stock_threshold || ' ' || stock_quantity || ' ' || "
                         "track_inventory || ' ' || is_active || ' ' || typeof(created_at) FROM products WHERE id = 1");
    EXPECT_EQ(product, std::vector<std::string>{"pcs 10.0 0.0 1 1 text"});
    // The pattern is the "2024-01-02 03:04:05" form. A count of 3 means that p1, p2 and p3 all
    // match, and also that none of the refused inserts left a product behind.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM products WHERE created_at GLOB "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
              3);
    ASSERT_EQ(refusal(c, "INSERT INTO services (name) VALUES ('s')"), "");
    EXPECT_EQ(texts(c, "SELECT unit || ' ' || gst_rate || ' ' || status FROM services"),
              std::vector<std::string>{"fixed 18.0 active"});
}

// ---------------------------------------------------------------- existing files

class DatabaseFileTest : public ::testing::Test {
protected:
    std::filesystem::path path() const { return dir.path() / "corvello.db"; }

    // Writes a file as an older or foreign program left it.
    void prepare(const std::string& sql) {
        // Opens the file with the plain connection, so no schema, default settings or rebuild come
        // in. The connection is local, so it is gone before a test calls start.
        auto c = Connection::open(path().string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        c.exec(sql.c_str());
    }
    Connection start() { return db::open_database_at(path()); }
    // Nullopt when the start succeeded; the connection is then dropped at once.
    std::optional<std::string> start_failure() {
        return startup_failure([&] { start(); });
    }

    // Belongs to the fixture, so it outlives the connections that test bodies open on files inside
    // it.
    TempDir dir;
};

TEST_F(DatabaseFileTest, RestartChangesNothingAndKeepsUserValues) {
    std::vector<std::string> schema_before;
    {
        auto c = start();
        // Covers the ways in which a user's data can differ from the defaults: changed values, one
        // emptied, one deleted, one key that the defaults do not know, and a row in another table.
        c.exec("UPDATE settings SET value = 'restaurant' WHERE key = 'business_mode';"
               "UPDATE settings SET value = 'dark' WHERE key = 'theme_mode';"
               "UPDATE settings SET value = 'true' WHERE key = 'setup_completed';"
               "UPDATE settings SET value = '' WHERE key = 'invoice_footer_note';"
               "DELETE FROM settings WHERE key = 'currency_symbol';"
               "INSERT INTO settings (key, value) VALUES ('last_frontend_error', '[error] boom');"
               "INSERT INTO users (username, password_hash, full_name, role) VALUES ('a', 'h', 'A', 'admin');");
        // Taken after the first start, so any difference seen later comes from a restart.
        schema_before = schema_text(c);
    }
    // Created after the first start, so the counts at the end cover the two restarts alone.
    LogCapture log({"app_lib::db::schema"});
    // The second pass shows that the first restart left nothing behind that changes the next one.
    for (int run = 0; run < 2; ++run) {
        auto c = start();
        EXPECT_EQ(schema_text(c), schema_before);
        std::map<std::string, std::string> stored;
        // Moved into a map because the order differs now: the restored currency_symbol is inserted
        // after the existing rows.
        for (auto& [k, v] : settings_of(c)) stored[k] = v;
        // 23 defaults, less the deleted one, plus last_frontend_error, plus the default that the
        // restart puts back: 24.
        EXPECT_EQ(stored.size(), 24u);
        EXPECT_EQ(stored["business_mode"], "restaurant");
        EXPECT_EQ(stored["theme_mode"], "dark");
        EXPECT_EQ(stored["setup_completed"], "true");
        // An empty value is a stored value, so the default text must not replace it; only a
        // missing key is filled in.
        EXPECT_EQ(stored["invoice_footer_note"], "");
        EXPECT_EQ(stored["currency_symbol"], "\xE2\x82\xB9");
        EXPECT_EQ(stored["last_frontend_error"], "[error] boom");
        EXPECT_EQ(stored["business_name"], "");
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM users"), 1);
    }
    EXPECT_EQ(log.count_of("info|Database migrations completed"), 2);
    EXPECT_EQ(log.count_of("info|Rebuilding inventory_movements to widen its type constraint"), 0);
}

// The stock log as older versions created it: fewer movement types.
constexpr const char* kOlderStockLog =
    "CREATE TABLE inventory_movements ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " product_id INTEGER NOT NULL REFERENCES products(id),"
    " type TEXT NOT NULL CHECK (type IN ('sale', 'purchase', 'adjustment', 'return')),"
    " quantity_change REAL NOT NULL,"
    " reference_id INTEGER,"
    " reason TEXT,"
    " user_id INTEGER NOT NULL REFERENCES users(id),"
    " created_at TEXT NOT NULL DEFAULT (datetime('now')));";

// The ids have gaps, so a copy that numbered rows anew would show. Reference and reason are NULL
// in turn. The products and users named here do not exist in the file, so the rebuild has to carry
// the rows over without foreign keys getting in the way.
constexpr const char* kOlderRows =
    "INSERT INTO inventory_movements (id, product_id, type, quantity_change, reference_id, reason, user_id, "
    "created_at) VALUES"
    " (3, 1, 'sale', -2.5, 17, NULL, 1, '2024-01-02 03:04:05'),"
    " (8, 2, 'adjustment', 4, NULL, 'recount', 1, '2024-02-03 04:05:06'),"
    " (9, 1, 'return', 1, 17, 'faulty', 2, '2024-03-04 05:06:07');";

// Joins each row into one string. The nullable columns become "-", since a NULL would otherwise
// swallow the whole row.
std::vector<std::string> movements(Connection& c) {
    return texts(c,
                 "SELECT id || '|' || product_id || '|' || type || '|' || quantity_change || '|' || "
                 "IFNULL(reference_id, '-') || '|' || IFNULL(reason, '-') || '|' || user_id || '|' || created_at "
                 "FROM inventory_movements ORDER BY id");
}

TEST_F(DatabaseFileTest, OlderStockLogIsRebuiltOnceKeepingRows) {
    prepare(std::string(kOlderStockLog) + kOlderRows);
    // quantity_change is a REAL column, so the 4 and 1 that were inserted read back as "4.0" and
    // "1.0".
    const std::vector<std::string> rows = {
        "3|1|sale|-2.5|17|-|1|2024-01-02 03:04:05",
        "8|2|adjustment|4.0|-|recount|1|2024-02-03 04:05:06",
        "9|1|return|1.0|17|faulty|2|2024-03-04 05:06:07",
    };
    LogCapture log({"app_lib::db::schema"});
    std::string rebuilt_definition;
    {
        auto c = start();
        EXPECT_EQ(log.count_of("info|Rebuilding inventory_movements to widen its type constraint"), 1);
        EXPECT_EQ(movements(c), rows);
        EXPECT_EQ(tables_of(c).size(), 30u);
        // The rebuilt table's index is created anew, so it comes later in the list.
        auto indexes = indexes_of(c);
        EXPECT_EQ(std::set<std::string>(indexes.begin(), indexes.end()),
                  std::set<std::string>(kIndexes.begin(), kIndexes.end()));
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'inventory_movements_new'"), 0);
        // Enforcement must be on again after the rebuild, whose rows refer to missing products and
        // users.
        EXPECT_EQ(*db::query_value<std::int64_t>(c, "PRAGMA foreign_keys"), 1);
        // Non-zero means that no transaction is open, so the rebuild has ended the one it worked
        // in.
        EXPECT_TRUE(sqlite3_get_autocommit(c.handle()));
        rebuilt_definition = texts(c, "SELECT sql FROM sqlite_master WHERE name = 'inventory_movements'").at(0);

        // Every type is accepted now, and the new rows continue the ids.
        c.exec("INSERT INTO users (username, password_hash, full_name, role) VALUES ('a', 'h', 'A', 'admin');"
               "INSERT INTO products (name, price) VALUES ('p', 1);");
        // Tries all eight types, four of which the older constraint refused. Product 1 and user 1
        // were just added, because these inserts run with foreign keys enforced.
        for (const char* type :
             {"sale", "purchase", "adjustment", "return", "purchase_return", "sale_return", "damage", "expired"})
            c.execute("INSERT INTO inventory_movements (product_id, type, quantity_change, user_id) "
                      "VALUES (1, ?1, 1, 1)",
                      type);
        // The highest copied id is 9 and eight rows follow, so 17 shows that numbering went on
        // from the old rows.
        EXPECT_EQ(count(c, "SELECT MAX(id) FROM inventory_movements"), 17);
    }
    {
        auto c = start();
        // Still 1 in total, since the capture spans both starts: the second start found the wider
        // constraint and left the table alone.
        EXPECT_EQ(log.count_of("info|Rebuilding inventory_movements to widen its type constraint"), 1);
        EXPECT_EQ(texts(c, "SELECT sql FROM sqlite_master WHERE name = 'inventory_movements'").at(0),
                  rebuilt_definition);
        // Three older rows plus the eight inserted above.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM inventory_movements"), 11);
    }
}

TEST_F(DatabaseFileTest, FailedRebuildKeepsOlderTableAndStartsAnyway) {
    // No reason column: the copy fails.
    prepare("CREATE TABLE inventory_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, product_id INTEGER NOT NULL,"
            " type TEXT NOT NULL CHECK (type IN ('sale', 'purchase')), quantity_change REAL NOT NULL,"
            " reference_id INTEGER, user_id INTEGER NOT NULL, created_at TEXT NOT NULL DEFAULT (datetime('now')));"
            "INSERT INTO inventory_movements (id, product_id, type, quantity_change, user_id, created_at)"
            " VALUES (4, 1, 'sale', -1, 1, '2024-01-01 00:00:00');");
    std::string older;
    {
        // Opened plainly, because start would already try the rebuild before the old definition
        // could be read.
        auto c = Connection::open(path().string(), SQLITE_OPEN_READWRITE);
        older = texts(c, "SELECT sql FROM sqlite_master WHERE name = 'inventory_movements'").at(0);
    }
    LogCapture log({"app_lib::db::schema"});
    auto c = start();
    // The failure is logged and not thrown, with the engine's reason at the end. On a mismatch the
    // captured lines are printed.
    EXPECT_EQ(log.count_of("error|Could not widen inventory_movements constraint: no such column: reason"), 1)
        << ::testing::PrintToString(log.lines());
    // Same definition and same row as before: the failed copy must leave the table as it was.
    EXPECT_EQ(texts(c, "SELECT sql FROM sqlite_master WHERE name = 'inventory_movements'").at(0), older);
    EXPECT_EQ(texts(c, "SELECT id || '|' || type || '|' || created_at FROM inventory_movements"),
              std::vector<std::string>{"4|sale|2024-01-01 00:00:00"});
    // The half-built table has to go as well.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'inventory_movements_new'"), 0);
    // The failure path must restore what the rebuild changed: foreign keys enforced again and, on
    // the next line, no transaction left open.
    EXPECT_EQ(*db::query_value<std::int64_t>(c, "PRAGMA foreign_keys"), 1);
    EXPECT_TRUE(sqlite3_get_autocommit(c.handle()));
    // The rest of the start goes on after the failed rebuild: all 30 tables, the default settings
    // and the closing log line are there.
    EXPECT_EQ(tables_of(c).size(), 30u);
    EXPECT_EQ(settings_of(c), kDefaults);
    EXPECT_EQ(log.count_of("info|Database migrations completed"), 1);
}

TEST_F(DatabaseFileTest, FileThatIsNotADatabaseFailsAtThePragmas) {
    {
        std::ofstream f(path(), std::ios::binary);
        // Writes 64 times 45 characters, 2880 bytes, well beyond the 100-byte header by which
        // SQLite recognises its files. The stream closes at the end of the block, so the text is
        // on disk before the start.
        for (int i = 0; i < 64; ++i) f << "this is not a database file, just some text. ";
    }
    EXPECT_EQ(start_failure(), "Could not set pragmas: file is not a database");
}

TEST_F(DatabaseFileTest, SchemaScriptFailuresEndStartUp) {
    struct Case {
        const char* existing;
        const char* message;
    };
    // Each older table lacks a column that an index needs. The table is left as it stands, and the
    // first index naming the missing column fails: item_code in the first script, type in the
    // second.
    const Case cases[] = {
        {"CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL NOT NULL);",
         "Failed to run migrations: no such column: item_code"},
        {"CREATE TABLE parties (id INTEGER PRIMARY KEY, name TEXT NOT NULL);",
         "Failed to run v2 migrations: no such column: type"},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh file; otherwise the tables of the previous one would still be
        // there.
        std::filesystem::remove(path());
        prepare(c.existing);
        EXPECT_EQ(start_failure(), std::string(c.message)) << c.existing;
    }
    // Statements before the failing one stay in effect.
    auto c = Connection::open(path().string(), SQLITE_OPEN_READWRITE);
    // Looks at the file of the last case, in which the first script ran through and the second one
    // failed. return_items and the supplier index were made before the failure.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'return_items'"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_suppliers_gstin'"), 1);
    // The index on the missing column type, the one that failed.
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_parties_type'"), 0);
}

// ---------------------------------------------------------------- data directory

TEST(DataDirectoryTest, FollowsXdgDataHomeAndHome) {
    TempDir home;
    {
        // With XDG_DATA_HOME unset the path falls back to .local/share below HOME. Both variables
        // get their old values back at the end of the block.
        EnvVar xdg("XDG_DATA_HOME", std::nullopt);
        EnvVar h("HOME", home.path().string());
        auto path = db::resolve_database_path();
        EXPECT_EQ(path, home.path() / ".local/share/com.corvello.desktop/corvello.db");
        // Resolving the path also creates the directory, although no database has been opened yet.
        EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
    }
    {
        // When set, this variable decides the location. Neither "data" nor "deeper" exists yet, so
        // the whole chain of directories has to be created.
        EnvVar xdg("XDG_DATA_HOME", (home.path() / "data/deeper").string());
        auto conn = db::open_database();
        auto path = home.path() / "data/deeper/com.corvello.desktop/corvello.db";
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        // The 23 defaults show that open_database ran the full start-up and did more than create a
        // file.
        EXPECT_EQ(settings_of(conn).size(), 23u);
    }
}

TEST(DataDirectoryTest, UncreatableDirectoryEndsStartUp) {
    TempDir home;
    auto blocker = home.path() / "not-a-dir";
    // The temporary stream writes and closes within this statement, leaving a regular file where a
    // directory is expected.
    std::ofstream(blocker) << "x";
    {
        EnvVar xdg("XDG_DATA_HOME", blocker.string());
        // A directory cannot be made below a regular file, and the system's own reason appears
        // after the prefix.
        EXPECT_EQ(startup_failure([] { db::open_database(); }), "Could not create app data dir: Not a directory");
    }
    {
        // With both variables gone there is no base for the path, so the failure comes from
        // finding the directory and not from creating it, as the other prefix shows.
        EnvVar xdg("XDG_DATA_HOME", std::nullopt);
        EnvVar h("HOME", std::nullopt);
        auto failure = startup_failure([] { db::open_database(); });
        // Guards the dereference on the next line, which would be undefined on an empty optional.
        ASSERT_TRUE(failure);
        // rfind with position 0 tests whether the text starts with the prefix. The reason that
        // follows it is left open.
        EXPECT_EQ(failure->rfind("Could not get app data dir: ", 0), 0u) << *failure;
    }
}

}  // namespace
}  // namespace corvello::testing
