#pragma once
// The one place that moves stock. Every writer of a product's stock figure
// (manual adjustments, sales, sales returns, purchases, received purchase
// orders, purchase returns) goes through record_movement, so the figure, its
// updated_at and the stock log always change together.
//
// Contract:
// - Call it under the DbState lock and inside the caller's own transaction
//   (a document calls it once per line, after inserting the line row). It
//   opens no transaction itself and commits nothing.
// - It adds `quantity_change` to products.stock_quantity and sets
//   updated_at = datetime('now'); with `cost_price` set it also replaces the
//   product's cost price. With `tracked_only` the figure changes only where
//   track_inventory = 1. The product's is_active is not looked at.
// - It then always inserts one inventory_movements row (product, type,
//   signed change, reference, reason, user), whether or not the figure
//   changed: an untracked product's sale is still logged.
// - The quantity is taken as given: no bound, no comparison with the stock
//   on hand, so the figure may go negative.
// - A change that is not a finite number, or whose resulting figure would not
//   be one, throws db::DbError with kOutOfRange before anything is written.
// - Beyond that it validates nothing of its own. The table does: a type outside the
//   eight movement types, or a product or user that does not exist, throws
//   db::DbError with the engine's text (CHECK or FOREIGN KEY failure). The
//   caller lets it escape (or rethrows) so its transaction rolls back and
//   the command fails with that text; an earlier figure change of the same
//   call is undone by that rollback, never here.
#include "db/sqlite.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvello::stock {

// The eight stock-log types the table accepts.
inline constexpr std::string_view kSale = "sale";
inline constexpr std::string_view kPurchase = "purchase";
inline constexpr std::string_view kAdjustment = "adjustment";
inline constexpr std::string_view kReturn = "return";
inline constexpr std::string_view kPurchaseReturn = "purchase_return";

inline constexpr std::string_view kOutOfRange = "Stock quantity out of range";

struct Movement {
    std::int64_t product_id = 0;
    std::string_view type;                     // stored as inventory_movements.type
    double quantity_change = 0;                // signed: + adds stock, - takes it
    std::optional<std::int64_t> reference_id;  // the document row; none for manual adjustments
    std::optional<std::string> reason;         // only manual adjustments fill it
    std::int64_t user_id = 0;
    bool tracked_only = false;         // sales, sales returns, purchase returns: true
    std::optional<double> cost_price;  // purchases: the line's unit price
};

// Changes the figure where allowed and writes the log row. Returns the id of
// the new inventory_movements row. Throws db::DbError (see above).
std::int64_t record_movement(db::Connection& conn, const Movement& m);

}  // namespace corvello::stock
