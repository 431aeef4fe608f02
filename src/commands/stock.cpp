#include "commands/stock.hpp"

#include <cmath>

namespace corvello::stock {

namespace {

// ?1 change, ?2 product, ?3 cost price (only in the purchase forms).
constexpr const char* kChange =
    "UPDATE products SET stock_quantity = stock_quantity + ?1, updated_at = datetime('now') WHERE id = ?2";
constexpr const char* kChangeTracked =
    "UPDATE products SET stock_quantity = stock_quantity + ?1, updated_at = datetime('now') "
    "WHERE id = ?2 AND track_inventory = 1";
constexpr const char* kChangeWithCost =
    "UPDATE products SET stock_quantity = stock_quantity + ?1, cost_price = ?3, updated_at = datetime('now') "
    "WHERE id = ?2";
constexpr const char* kChangeWithCostTracked =
    "UPDATE products SET stock_quantity = stock_quantity + ?1, cost_price = ?3, updated_at = datetime('now') "
    "WHERE id = ?2 AND track_inventory = 1";

// The figure the change applies to; no row when the product is unknown or,
// for tracked_only, untracked (the figure then stays as it is).
constexpr const char* kCurrent = "SELECT stock_quantity FROM products WHERE id = ?1";
constexpr const char* kCurrentTracked = "SELECT stock_quantity FROM products WHERE id = ?1 AND track_inventory = 1";

constexpr const char* kLog =
    "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

}  // namespace

std::int64_t record_movement(db::Connection& conn, const Movement& m) {
    // SQLite stores an overflowed sum as Infinity, which then reads back as
    // null; refuse before anything is written.
    bool finite = std::isfinite(m.quantity_change);
    if (finite) {
        const auto current = db::query_value<double>(conn, m.tracked_only ? kCurrentTracked : kCurrent, m.product_id);
        finite = !current || std::isfinite(*current + m.quantity_change);
    }
    if (!finite) throw db::DbError(SQLITE_CONSTRAINT, std::string(kOutOfRange));
    if (m.cost_price)
        conn.execute(m.tracked_only ? kChangeWithCostTracked : kChangeWithCost, m.quantity_change, m.product_id,
                     *m.cost_price);
    else
        conn.execute(m.tracked_only ? kChangeTracked : kChange, m.quantity_change, m.product_id);
    conn.execute(kLog, m.product_id, m.type, m.quantity_change, m.reference_id, m.reason, m.user_id);
    return conn.last_insert_rowid();
}

}  // namespace corvello::stock
