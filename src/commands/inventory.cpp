// Stock: levels of the tracked products, manual adjustments and the stock log.
#include "commands/amounts.hpp"
#include "commands/local_days.hpp"
#include "commands/stock.hpp"
#include "db/json_rows.hpp"
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

// One manual change to a product's stock. `user_id` comes from the page, so inventory_adjust puts
// it and the caller to acting_user_refusal before the movement is logged under it.
struct StockAdjustment {
    std::int64_t product_id = 0;
    std::string adjustment_type;
    double quantity_change = 0;
    std::optional<std::string> reason;
    std::int64_t user_id = 0;
};
FIELDS(StockAdjustment, product_id, adjustment_type, QUANTITY(quantity_change), reason, user_id)

struct StockLevel {
    // The SELECT in load_stock_levels lists its columns in the order of these fields, and its two
    // `name` columns carry no alias, so a field added or moved here needs the same change there.
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> sku;
    double stock_quantity = 0;
    double low_stock_threshold = 0;
    std::string unit;
    // Null for a product without a category, which the LEFT JOIN still lists.
    std::optional<std::string> category_name;
    double price = 0;
    double cost_price = 0;
};
FIELDS(StockLevel, id, name, sku, QUANTITY(stock_quantity), QUANTITY(low_stock_threshold), unit, category_name, price,
       cost_price)

struct StockMovement {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    // The product's name as it stands now, joined from products: renaming a product also renames
    // its older log entries.
    std::string product_name;
    std::optional<std::string> sku;
    std::string type;
    double quantity_change = 0;
    std::optional<std::string> reason;
    std::int64_t user_id = 0;
    std::string user_name;
    std::string created_at;
};
FIELDS(StockMovement, id, product_id, product_name, sku, type, QUANTITY(quantity_change), reason, user_id, user_name,
       created_at)

constexpr std::int64_t kDefaultMovementLimit = 500;

// Active, tracked products by name; low means at or below the threshold, so
// products out of stock are low too. The lists have no failure result; their
// rows go straight to the answer's text.
JsonText load_stock_levels(DbState& state, bool low_stock_only) {
    auto db = db::lock(state);
    // An inner join here would drop the products that have no category from the stock lists.
    std::string sql =
        "SELECT p.id, p.name, p.sku, p.stock_quantity, p.low_stock_threshold, p.unit, c.name, p.price, p.cost_price "
        "FROM products p LEFT JOIN categories c ON p.category_id = c.id WHERE p.is_active = 1 AND p.track_inventory = 1";
    // With a threshold of 5, stock of 5 or 0 is listed and 6 is not.
    if (low_stock_only) sql += " AND p.stock_quantity <= p.low_stock_threshold";
    sql += " ORDER BY p.name";
    return db::query_json_or_empty<StockLevel>(db.conn(), sql);
}

// Leaving the flag out lists all tracked products, the same as sending false.
JsonText inventory_get_levels(DbState& state, std::optional<bool> low_stock_only) {
    return load_stock_levels(state, low_stock_only.value_or(false));
}

JsonText inventory_get_low_stock(DbState& state) { return load_stock_levels(state, true); }

// Any product, tracked or not, active or not. The type is checked by the
// table alone; a failure leaves neither the figure nor the log changed.
Outcome<void> inventory_adjust(DbState& state, const Caller& caller, const StockAdjustment& data) {
    // Both refusals come before the lock and the transaction, so a refused adjustment touches no
    // row.
    if (auto refused = acting_user_refusal(caller, data.user_id)) return fail(*refused);
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db::Transaction tx(db.conn());
    // The change is handed over as a difference, not as a new level; the figure and its log entry
    // stand or fall together with the commit below.
    stock::record_movement(db.conn(), {.product_id = data.product_id,
                                       .type = data.adjustment_type,
                                       .quantity_change = data.quantity_change,
                                       .reason = data.reason,
                                       .user_id = data.user_id});
    tx.commit();
    return {};
}

// The log, newest first. `from` and `to` are local days, `to` covers its
// whole day.
std::vector<StockMovement> inventory_get_movements(DbState& state, std::optional<std::int64_t> product_id,
                                                   const std::optional<std::string>& from,
                                                   const std::optional<std::string>& to,
                                                   const std::optional<std::string>& movement_type,
                                                   std::optional<std::int64_t> limit) {
    auto db = db::lock(state);
    // `WHERE 1=1` lets each filter below append its own AND, whichever are given. The inner joins
    // leave out a movement whose product or user row is gone.
    std::string sql =
        "SELECT im.id, im.product_id, p.name, p.sku, im.type, im.quantity_change, im.reason, im.user_id, u.full_name, "
        "im.created_at FROM inventory_movements im JOIN products p ON im.product_id = p.id "
        "JOIN users u ON im.user_id = u.id WHERE 1=1";
    // Placeholders are numbered only for the filters given: with a product and a type but no days
    // they are ?1 and ?2, and the limit is ?3.
    int next = 0;
    if (product_id) sql += fmt::format(" AND im.product_id = ?{}", ++next);
    if (from) sql += " AND " + local_days::from_clause("im.created_at", ++next);
    if (to) sql += " AND " + local_days::to_clause("im.created_at", ++next);
    if (movement_type) sql += fmt::format(" AND im.type = ?{}", ++next);
    // SQLite reads a negative limit as no bound, and 0 gives an empty list.
    sql += fmt::format(" ORDER BY im.created_at DESC LIMIT ?{}", ++next);

    // A database failure while preparing, binding or reading gives an empty list, which the page
    // cannot tell from a log with no match; other exceptions pass through.
    try {
        auto st = db->prepare(sql);
        // `i` must climb as `next` did: the same filters in the same order, the limit last, or a
        // value lands on another filter's placeholder.
        int i = 0;
        if (product_id) st.bind(++i, *product_id);
        if (from) st.bind(++i, *from);
        if (to) st.bind(++i, *to);
        if (movement_type) st.bind(++i, *movement_type);
        st.bind(++i, limit.value_or(kDefaultMovementLimit));

        return db::collect_rows<StockMovement>(st);
    } catch (const db::DbError&) {
        return {};
    }
}

}  // namespace

// The names after each handler stand in the order of its parameters, leaving out the state and the
// caller. The full levels need a manager, while the low stock list is open to any signed-in user.
void register_inventory(Registry& r) {
    r.add("inventory_get_levels", Access::manager, inventory_get_levels, "lowStockOnly");
    r.add("inventory_get_low_stock", Access::signed_in, inventory_get_low_stock);
    r.add("inventory_adjust", Access::manager, inventory_adjust, "data");
    r.add("inventory_get_movements", Access::manager, inventory_get_movements, "productId", "from", "to", "movementType", "limit");
}

}  // namespace corvello::commands
