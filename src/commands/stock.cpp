#include "commands/stock.hpp"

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

constexpr const char* kLog =
    "INSERT INTO inventory_movements (product_id, type, quantity_change, reference_id, reason, user_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

}  // namespace

std::int64_t record_movement(db::Connection& conn, const Movement& m) {
    if (m.cost_price)
        conn.execute(m.tracked_only ? kChangeWithCostTracked : kChangeWithCost, m.quantity_change, m.product_id,
                     *m.cost_price);
    else
        conn.execute(m.tracked_only ? kChangeTracked : kChange, m.quantity_change, m.product_id);
    conn.execute(kLog, m.product_id, m.type, m.quantity_change, m.reference_id, m.reason, m.user_id);
    return conn.last_insert_rowid();
}

}  // namespace corvello::stock
