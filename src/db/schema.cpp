// The schema, applied at every start: the first script, the stock-log
// rebuild for files with the older type list, the second script, then the
// kept bills' column and endings. No version is stored; every statement is
// IF NOT EXISTS (or checked first) and simply runs again.
#include "db/database.hpp"

#include "db/log.hpp"

namespace corvello::db {

namespace {

// A table that already exists is skipped whole, whatever its definition, so a column or CHECK
// value added here reaches new files only; older ones need a step of their own, as the stock log
// and held_bills have. An index on a column that an older table lacks would fail and stop the
// start. The UNIQUE item_code, sku and barcode may still be null in many products, because SQLite
// counts nulls as different. A null discount_type passes its CHECK, which refuses a row only when
// the condition is false.
constexpr const char* kFirstScript = R"sql(
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    full_name TEXT NOT NULL,
    role TEXT NOT NULL CHECK (role IN ('admin', 'manager', 'cashier')),
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    token TEXT NOT NULL UNIQUE,
    started_at TEXT NOT NULL DEFAULT (datetime('now')),
    expires_at TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS shifts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    opening_cash REAL NOT NULL DEFAULT 0,
    closing_cash REAL,
    notes TEXT
);

CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    description TEXT,
    color TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_code TEXT UNIQUE,
    name TEXT NOT NULL,
    sku TEXT UNIQUE,
    barcode TEXT UNIQUE,
    hsn_code TEXT,
    category_id INTEGER REFERENCES categories(id),
    price REAL NOT NULL,
    cost_price REAL NOT NULL DEFAULT 0,
    gst_rate REAL NOT NULL DEFAULT 0,
    cess_rate REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT 'pcs',
    stock_quantity REAL NOT NULL DEFAULT 0,
    low_stock_threshold REAL NOT NULL DEFAULT 10,
    track_inventory INTEGER NOT NULL DEFAULT 1,
    is_active INTEGER NOT NULL DEFAULT 1,
    image_path TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS customers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    gstin TEXT,
    address TEXT,
    state_code TEXT,
    notes TEXT,
    total_purchases REAL NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS tables_restaurant (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE,
    capacity INTEGER NOT NULL DEFAULT 4,
    status TEXT NOT NULL DEFAULT 'vacant' CHECK (status IN ('vacant', 'occupied', 'reserved')),
    position_x INTEGER NOT NULL DEFAULT 0,
    position_y INTEGER NOT NULL DEFAULT 0,
    floor TEXT NOT NULL DEFAULT 'Main',
    is_active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE IF NOT EXISTS sales (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_number TEXT NOT NULL UNIQUE,
    order_type TEXT NOT NULL DEFAULT 'standard' CHECK (order_type IN ('standard', 'dine_in', 'takeaway', 'delivery')),
    table_id INTEGER REFERENCES tables_restaurant(id),
    customer_id INTEGER REFERENCES customers(id),
    customer_gstin TEXT,
    customer_state_code TEXT,
    is_interstate INTEGER NOT NULL DEFAULT 0,
    user_id INTEGER NOT NULL REFERENCES users(id),
    shift_id INTEGER REFERENCES shifts(id),
    subtotal REAL NOT NULL,
    cgst_amount REAL NOT NULL DEFAULT 0,
    sgst_amount REAL NOT NULL DEFAULT 0,
    igst_amount REAL NOT NULL DEFAULT 0,
    cess_amount REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    discount_amount REAL NOT NULL DEFAULT 0,
    discount_type TEXT CHECK (discount_type IN ('flat', 'percent')),
    total REAL NOT NULL,
    payment_method TEXT NOT NULL CHECK (payment_method IN ('cash', 'card', 'upi', 'other')),
    payment_status TEXT NOT NULL DEFAULT 'completed' CHECK (payment_status IN ('pending', 'completed', 'refunded', 'partial')),
    status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('pending', 'preparing', 'ready', 'completed', 'cancelled', 'held')),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS sale_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sale_id INTEGER NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id),
    item_code TEXT,
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    gst_rate REAL NOT NULL DEFAULT 0,
    cess_rate REAL NOT NULL DEFAULT 0,
    cgst_amount REAL NOT NULL DEFAULT 0,
    sgst_amount REAL NOT NULL DEFAULT 0,
    igst_amount REAL NOT NULL DEFAULT 0,
    cess_amount REAL NOT NULL DEFAULT 0,
    discount REAL NOT NULL DEFAULT 0,
    taxable_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL,
    kot_printed INTEGER NOT NULL DEFAULT 0,
    notes TEXT
);

CREATE TABLE IF NOT EXISTS held_bills (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    label TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id),
    table_id INTEGER REFERENCES tables_restaurant(id),
    customer_id INTEGER REFERENCES customers(id),
    items_json TEXT NOT NULL,
    discount_amount REAL NOT NULL DEFAULT 0,
    discount_type TEXT DEFAULT 'flat',
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS inventory_movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id),
    type TEXT NOT NULL CHECK (type IN ('sale', 'purchase', 'adjustment', 'return', 'purchase_return', 'sale_return', 'damage', 'expired')),
    quantity_change REAL NOT NULL,
    reference_id INTEGER,
    reason TEXT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS activity_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    action TEXT NOT NULL,
    entity_type TEXT,
    entity_id INTEGER,
    details TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS suppliers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    gstin TEXT,
    state_code TEXT,
    address TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchases (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_number TEXT NOT NULL UNIQUE,
    supplier_id INTEGER REFERENCES suppliers(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('draft', 'completed', 'cancelled')),
    notes TEXT,
    purchase_date TEXT NOT NULL DEFAULT (datetime('now')),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    purchase_id INTEGER NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id),
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    gst_rate REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS sales_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_number TEXT NOT NULL UNIQUE,
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    invoice_number TEXT NOT NULL,
    user_id INTEGER NOT NULL REFERENCES users(id),
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    reason TEXT,
    status TEXT NOT NULL DEFAULT 'completed',
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL REFERENCES sales_returns(id) ON DELETE CASCADE,
    sale_item_id INTEGER NOT NULL,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price REAL NOT NULL,
    tax_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_products_item_code ON products(item_code);
CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode);
CREATE INDEX IF NOT EXISTS idx_products_sku ON products(sku);
CREATE INDEX IF NOT EXISTS idx_products_hsn ON products(hsn_code);
CREATE INDEX IF NOT EXISTS idx_products_category ON products(category_id);
CREATE INDEX IF NOT EXISTS idx_sales_created ON sales(created_at);
CREATE INDEX IF NOT EXISTS idx_sales_user ON sales(user_id);
CREATE INDEX IF NOT EXISTS idx_sales_status ON sales(status);
CREATE INDEX IF NOT EXISTS idx_sale_items_sale ON sale_items(sale_id);
CREATE INDEX IF NOT EXISTS idx_sale_items_hsn ON sale_items(hsn_code);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_product ON inventory_movements(product_id);
CREATE INDEX IF NOT EXISTS idx_activity_logs_user ON activity_logs(user_id);
CREATE INDEX IF NOT EXISTS idx_sessions_token ON sessions(token);
CREATE INDEX IF NOT EXISTS idx_shifts_user ON shifts(user_id);
CREATE INDEX IF NOT EXISTS idx_held_bills_user ON held_bills(user_id);
CREATE INDEX IF NOT EXISTS idx_customers_gstin ON customers(gstin);
CREATE INDEX IF NOT EXISTS idx_purchases_supplier ON purchases(supplier_id);
CREATE INDEX IF NOT EXISTS idx_purchases_date ON purchases(purchase_date);
CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase ON purchase_items(purchase_id);
CREATE INDEX IF NOT EXISTS idx_sales_returns_sale ON sales_returns(sale_id);
CREATE INDEX IF NOT EXISTS idx_suppliers_gstin ON suppliers(gstin);
CREATE INDEX IF NOT EXISTS idx_return_items_sale_item ON return_items(sale_item_id);
CREATE INDEX IF NOT EXISTS idx_return_items_return ON return_items(return_id);
)sql";

// Counts a stock-log table whose stored definition predates the return types.
constexpr const char* kRebuildCheck =
    "SELECT COUNT(*) FROM sqlite_master\n"
    "WHERE type = 'table' AND name = 'inventory_movements'\n"
    "AND sql NOT LIKE '%purchase_return%'";

// Replaces the stock log with the current definition, keeping every row and
// its id. Foreign keys are off while the table is swapped.
constexpr const char* kRebuildScript = R"sql(
PRAGMA foreign_keys=OFF;
BEGIN;
CREATE TABLE inventory_movements_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL REFERENCES products(id),
    type TEXT NOT NULL CHECK (type IN ('sale', 'purchase', 'adjustment', 'return', 'purchase_return', 'sale_return', 'damage', 'expired')),
    quantity_change REAL NOT NULL,
    reference_id INTEGER,
    reason TEXT,
    user_id INTEGER NOT NULL REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
INSERT INTO inventory_movements_new (id, product_id, type, quantity_change, reference_id, reason, user_id, created_at)
    SELECT id, product_id, type, quantity_change, reference_id, reason, user_id, created_at FROM inventory_movements;
DROP TABLE inventory_movements;
ALTER TABLE inventory_movements_new RENAME TO inventory_movements;
CREATE INDEX IF NOT EXISTS idx_inventory_movements_product ON inventory_movements(product_id);
COMMIT;
PRAGMA foreign_keys=ON;
)sql";

// These tables refer to users and purchases, which the first script makes. The ON DELETE CASCADE
// of the item tables, like those in the first script, works only while foreign_keys is on, which
// open_database_at sets before the migrations. The items' product_id and the party_id of
// purchase_returns have no REFERENCES, so SQLite accepts any number there and does not hold back
// the deletion of the row they name; each item line carries its own product_name. As in the first
// script, a changed CHECK list here does not alter a table that is already in the file.
constexpr const char* kSecondScript = R"sql(
CREATE TABLE IF NOT EXISTS parties (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    mobile TEXT,
    email TEXT,
    gstin TEXT,
    pan TEXT,
    type TEXT NOT NULL DEFAULT 'customer' CHECK (type IN ('customer', 'vendor', 'both')),
    billing_address TEXT,
    shipping_address TEXT,
    state_code TEXT,
    opening_balance REAL NOT NULL DEFAULT 0,
    total_purchases REAL NOT NULL DEFAULT 0,
    total_sales REAL NOT NULL DEFAULT 0,
    notes TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS service_categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    description TEXT,
    color TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS services (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    category_id INTEGER REFERENCES service_categories(id),
    sac_code TEXT,
    rate REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT 'fixed' CHECK (unit IN ('hour', 'day', 'month', 'fixed', 'visit')),
    gst_rate REAL NOT NULL DEFAULT 18,
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'inactive', 'discontinued')),
    description TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS amc_contracts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    party_id INTEGER REFERENCES parties(id),
    product_service_name TEXT NOT NULL,
    service_id INTEGER REFERENCES services(id),
    contact_number TEXT,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    renewal_date TEXT,
    amount REAL NOT NULL DEFAULT 0,
    escalation_enabled INTEGER NOT NULL DEFAULT 0,
    escalation_rate REAL NOT NULL DEFAULT 0,
    contract_years INTEGER NOT NULL DEFAULT 1,
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'expired', 'upcoming')),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    po_number TEXT NOT NULL UNIQUE,
    party_id INTEGER REFERENCES parties(id),
    user_id INTEGER NOT NULL REFERENCES users(id),
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'sent', 'confirmed', 'received', 'cancelled')),
    notes TEXT,
    expected_date TEXT,
    purchase_date TEXT NOT NULL DEFAULT (datetime('now')),
    converted_purchase_id INTEGER REFERENCES purchases(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_order_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    po_id INTEGER NOT NULL REFERENCES purchase_orders(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    gst_rate REAL NOT NULL DEFAULT 0,
    gst_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS purchase_returns (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_number TEXT NOT NULL UNIQUE,
    purchase_id INTEGER NOT NULL REFERENCES purchases(id),
    purchase_number TEXT,
    party_id INTEGER,
    user_id INTEGER NOT NULL REFERENCES users(id),
    reason TEXT,
    subtotal REAL NOT NULL DEFAULT 0,
    tax_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('pending', 'completed')),
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS purchase_return_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    return_id INTEGER NOT NULL REFERENCES purchase_returns(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL,
    product_name TEXT NOT NULL,
    hsn_code TEXT,
    quantity REAL NOT NULL DEFAULT 0,
    unit_price REAL NOT NULL DEFAULT 0,
    gst_rate REAL NOT NULL DEFAULT 0,
    gst_amount REAL NOT NULL DEFAULT 0,
    line_total REAL NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS tasks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    title TEXT NOT NULL,
    description TEXT,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'in-progress', 'completed')),
    priority TEXT NOT NULL DEFAULT 'medium' CHECK (priority IN ('low', 'medium', 'high')),
    assignee_id INTEGER REFERENCES users(id),
    due_date TEXT,
    created_by INTEGER REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS chat_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sender_id INTEGER NOT NULL REFERENCES users(id),
    recipient_id INTEGER NOT NULL REFERENCES users(id),
    message TEXT NOT NULL,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS app_integrations (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT,
    icon TEXT,
    category TEXT,
    is_connected INTEGER NOT NULL DEFAULT 0,
    connected_at TEXT
);

CREATE INDEX IF NOT EXISTS idx_parties_type ON parties(type);
CREATE INDEX IF NOT EXISTS idx_parties_mobile ON parties(mobile);
CREATE INDEX IF NOT EXISTS idx_parties_gstin ON parties(gstin);
CREATE INDEX IF NOT EXISTS idx_services_category ON services(category_id);
CREATE INDEX IF NOT EXISTS idx_amc_party ON amc_contracts(party_id);
CREATE INDEX IF NOT EXISTS idx_amc_end_date ON amc_contracts(end_date);
CREATE INDEX IF NOT EXISTS idx_amc_status ON amc_contracts(status);
CREATE INDEX IF NOT EXISTS idx_po_party ON purchase_orders(party_id);
CREATE INDEX IF NOT EXISTS idx_po_status ON purchase_orders(status);
CREATE INDEX IF NOT EXISTS idx_po_items_po ON purchase_order_items(po_id);
CREATE INDEX IF NOT EXISTS idx_preturns_purchase ON purchase_returns(purchase_id);
CREATE INDEX IF NOT EXISTS idx_preturn_items_return ON purchase_return_items(return_id);
CREATE INDEX IF NOT EXISTS idx_tasks_status ON tasks(status);
CREATE INDEX IF NOT EXISTS idx_tasks_assignee ON tasks(assignee_id);
CREATE INDEX IF NOT EXISTS idx_chat_pair ON chat_messages(sender_id, recipient_id);
CREATE INDEX IF NOT EXISTS idx_chat_created ON chat_messages(created_at);
)sql";

// Every open bill is kept in held_bills: a user's counter bill is the row
// carrying the user's id in counter_user_id (one each). A kept or held row
// that goes away leaves its ending, so a till naming it learns what became
// of it; replaced_by leads from a replaced revision to the one after it.
// An older file gets the column here: a column cannot be added IF NOT EXISTS.
constexpr const char* kCounterBillColumn =
    "ALTER TABLE held_bills ADD COLUMN counter_user_id INTEGER REFERENCES users(id)";
constexpr const char* kCounterBillColumnCheck =
    "SELECT COUNT(*) FROM pragma_table_info('held_bills') WHERE name = 'counter_user_id'";

// Needs counter_user_id to exist, because its first statement indexes that column. The index
// leaves out rows where it is null: user 4 may have three held rows with null and one row with 4,
// but a second row with 4 is refused. bill_endings has no REFERENCES, so an ending can outlive the
// sale or revision it names. The DELETE compares text, which works because datetime() writes year
// first with fixed widths. A start at noon on the 10th removes endings from before noon on the
// 3rd; one exactly seven days old stays.
constexpr const char* kThirdScript = R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS idx_held_bills_counter_user ON held_bills(counter_user_id)
    WHERE counter_user_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS bill_endings (
    revision INTEGER PRIMARY KEY,
    ending TEXT NOT NULL CHECK (ending IN ('changed', 'charged', 'deleted', 'resumed', 'held')),
    replaced_by INTEGER,
    sale_id INTEGER,
    invoice_number TEXT,
    ended_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX IF NOT EXISTS idx_bill_endings_ended ON bill_endings(ended_at);
-- A till is told how a bill ended within the day; a week keeps the table small.
DELETE FROM bill_endings WHERE ended_at < datetime('now', '-7 days');
)sql";

// Brings held_bills and bill_endings to the current form in three steps: look for the column, add
// it when absent, then run the script that depends on it. It catches nothing itself. A DbError
// from one of the steps goes up to run_migrations, which ends the start with it, so the program
// does not go on with a held_bills table that lacks the column or its unique index.
void add_kept_bills(Connection& conn) {
    // Unlike the stock-log check, a failure here is not taken as an answer: reading it as "absent"
    // would lead to an ALTER that fails on a column already there, and reading it as "present"
    // would let the index fail on a missing one.
    auto present = query_value<std::int64_t>(conn, kCounterBillColumnCheck);
    // SQLite reports a duplicate column as an error, so the ALTER may run only once for a file.
    // While foreign keys are on, a column added with REFERENCES must default to null, and this one
    // does, having no default. Bills already held therefore get null, stay ordinary held rows and
    // do not enter the unique index. From the second start on the count is 1 and this step is
    // skipped.
    if (!present || *present == 0) conn.exec(kCounterBillColumn);
    // Runs at each start, also when the column was there already, since the removal of old endings
    // is part of the script. The table is created ahead of the DELETE, so on a first start the
    // DELETE finds an empty table and not a missing one.
    conn.exec(kThirdScript);
}

// 0 or 1; a failing check counts as "nothing to rebuild".
bool stock_log_needs_rebuild(Connection& conn) {
    // The catch takes std::exception and not only DbError, so a count that comes back in an
    // unreadable form also ends as "no rebuild". The table then keeps its present definition and
    // the start goes on to the second script.
    try {
        // sqlite_master keeps the CREATE text of each table. The first script has run by now, so
        // the table exists: a new file has the current text, which contains purchase_return, and
        // gives 0; a file with the older type list gives 1. After a successful rebuild the renamed
        // table carries the new text, so the next start gives 0 and does not rebuild again. The
        // check looks for this one word, so a type added later would need a check of its own.
        auto n = query_value<std::int64_t>(conn, kRebuildCheck);
        return n && *n > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// A failure leaves the old table as it was and start-up goes on.
void rebuild_stock_log(Connection& conn) {
    auto& log = log_target("app_lib::db::schema");
    log.info("Rebuilding inventory_movements to widen its type constraint");
    try {
        // The order inside the script matters. SQLite ignores a change of foreign_keys within a
        // transaction, so it is switched off before BEGIN and on again after COMMIT. Index names
        // are shared by the whole database, so the index is created after the DROP; before it, IF
        // NOT EXISTS would find the old table's index and make none for the new table. The ids are
        // copied explicitly and AUTOINCREMENT goes on from the highest: with rows 1, 2 and 7 the
        // next one gets 8.
        conn.exec(kRebuildScript);
    } catch (const DbError& e) {
        // Autocommit is off only while a transaction is open. A statement that fails after BEGIN
        // normally leaves it open, and the ROLLBACK then brings back the old table with its rows
        // and index. After some errors, such as a full disk, SQLite may already have rolled back;
        // autocommit is on again and a ROLLBACK would only be an error. The plain sqlite3_exec
        // reports by return code, so no second exception can leave this handler.
        if (!sqlite3_get_autocommit(conn.handle())) sqlite3_exec(conn.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(conn.handle(), "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
        // Reported and not thrown, so the start continues with the old table. Its stored text is
        // unchanged, so the check answers 1 again at the next start and the rebuild is tried once
        // more.
        log.error("Could not widen inventory_movements constraint: {}", e.what());
    }
}

}  // namespace

void run_migrations(Connection& conn) {
    try {
        // The script has no BEGIN, so each statement takes effect on its own. If one fails, the
        // tables made before it stay in the file, and the next start skips them and goes on from
        // there.
        conn.exec(kFirstScript);
    } catch (const DbError& e) {
        // Changes the exception type, so that the caller of open_database_at meets a StartupError
        // here as for the other start-up steps. The prefix differs for each stage, which tells
        // from the message alone which script failed.
        throw StartupError(std::string("Failed to run migrations: ") + e.what());
    }
    // Has to follow the first script, which guarantees that the table exists; on a new file it was
    // created moments ago with the current types, so the check answers false and nothing is
    // copied. Neither call lets a DbError out, so this step needs no try block.
    if (stock_log_needs_rebuild(conn)) rebuild_stock_log(conn);
    try {
        // Runs whether the rebuild was done, was not needed or failed, because none of its tables
        // refers to the stock log.
        conn.exec(kSecondScript);
    } catch (const DbError& e) {
        throw StartupError(std::string("Failed to run v2 migrations: ") + e.what());
    }
    try {
        // The try covers the column check and the ALTER as well as the third script, so a failure
        // in each of them is reported under the same prefix.
        add_kept_bills(conn);
    } catch (const DbError& e) {
        throw StartupError(std::string("Failed to run v3 migrations: ") + e.what());
    }
    // Reached when the three script stages have succeeded. It says nothing about the rebuild,
    // whose failure has a log line of its own.
    log_target("app_lib::db::schema").info("Database migrations completed");
}

}  // namespace corvello::db
