#pragma once
// How much of each line of a sale its credit notes have taken back, summed
// once for the whole sale (sales_returns_create checks against it,
// sales_get_by_id shows it).
#include "commands/rows.hpp"

namespace corvello::commands {

// Sale line id -> quantity returned; a line without returns is absent.
inline std::unordered_map<std::int64_t, double> returned_per_sale_line(db::Connection& conn, std::int64_t sale_id) {
    return sums_by_key(conn,
                       "SELECT ri.sale_item_id, SUM(ri.quantity) FROM sales_returns sr "
                       "JOIN return_items ri ON ri.return_id = sr.id WHERE sr.sale_id = ?1 GROUP BY ri.sale_item_id",
                       sale_id);
}

}  // namespace corvello::commands
