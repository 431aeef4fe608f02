#pragma once
// What direct purchases and received purchase orders share: a purchase line
// as it is stored, and the step that stores a purchase's lines with their
// effect on stock and cost price.
#include "db/sqlite.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvello::commands {

// One line of a purchase; also the argument record of a direct purchase's line.
struct PurchaseItem {
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::string> hsn_code;
    double quantity = 0;
    double unit_price = 0;
    double gst_rate = 0;
    double tax_amount = 0;
    double line_total = 0;
};
FIELDS(PurchaseItem, product_id, product_name, hsn_code, QUANTITY(quantity), unit_price, gst_rate, tax_amount,
       line_total)

// Inside the caller's transaction, under the lock: inserts the lines of
// purchase `purchase_id` in order; each adds its quantity to its product's
// stock, replaces the product's cost price by its unit price (tracked or
// not, active or not) and writes one 'purchase' stock-log row. Throws
// db::DbError with the engine's text (an unknown product or user) so the
// caller's transaction rolls back whole.
void store_purchase_lines(db::Connection& conn, std::int64_t purchase_id, std::int64_t user_id,
                          const std::vector<PurchaseItem>& lines);

}  // namespace corvello::commands
