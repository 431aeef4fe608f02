#pragma once
// A line of a purchase order or a purchase return as it is read back: both
// store the same columns and send the same keys.
#include "db/sqlite.hpp"

#include <cstdint>
#include <string>

namespace corvello::commands {

struct StoredLine {
    std::int64_t product_id = 0;
    std::string product_name;
    std::string hsn_code;  // '' where none was stored
    double quantity = 0;
    double unit_price = 0;
    double gst_rate = 0;
    double gst_amount = 0;
    double line_total = 0;
};
FIELDS(StoredLine, product_id, product_name, hsn_code, QUANTITY(quantity), unit_price, gst_rate, gst_amount, line_total)

}  // namespace corvello::commands
