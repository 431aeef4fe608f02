#pragma once
// What the purchasing tests share: a signed-in manager, products, vendors,
// purchases made through the commands, and the figures they change.
#include "support.hpp"

#include <ctime>
#include <string>
#include <vector>

namespace corvello::testing {

class PurchasingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        user = sign_in_as("manager");
    }

    std::int64_t product(const std::string& name, double stock = 0, bool tracked = true, double cost = 1) {
        conn().execute(
            "INSERT INTO products (name, price, cost_price, stock_quantity, track_inventory) VALUES (?1, 100, ?2, ?3, "
            "?4)",
            name, cost, stock, tracked);
        return conn().last_insert_rowid();
    }
    std::int64_t party(const std::string& name, const std::string& type = "vendor") {
        conn().execute(
            "INSERT INTO parties (name, mobile, email, gstin, billing_address, type) VALUES (?1, '98450', "
            "'v@example.in', '29ABCDE1234F1Z5', 'MG Road', ?2)",
            name, type);
        return conn().last_insert_rowid();
    }

    // A purchase line as the purchases page sends it.
    static Json line(std::int64_t product_id, const std::string& name, double quantity, double unit_price,
                     double gst_rate = 0) {
        const double tax = quantity * unit_price * gst_rate / 100;
        return {{"product_id", product_id}, {"product_name", name},
                {"hsn_code", "1006"},       {"quantity", quantity},
                {"unit_price", unit_price}, {"gst_rate", gst_rate},
                {"tax_amount", tax},        {"line_total", quantity * unit_price + tax}};
    }
    // A braced list of one line arrives as that line (the JSON library's
    // reading of {x}); it is made a list again here.
    static Json as_list(const Json& items) { return items.is_array() ? items : Json::array({items}); }
    Json purchase_data(const Json& items, std::optional<std::int64_t> party_id = std::nullopt) {
        Json data = {
            {"user_id", user}, {"subtotal", 100}, {"tax_amount", 18}, {"total", 118}, {"items", as_list(items)}};
        if (party_id) data["supplier_id"] = *party_id;
        return data;
    }
    std::int64_t purchase(const Json& items, std::optional<std::int64_t> party_id = std::nullopt) {
        Json id = ok("purchases_create", {{"data", purchase_data(items, party_id)}});
        return id.is_number_integer() ? id.get<std::int64_t>() : 0;
    }

    double number(const std::string& sql, std::int64_t id) {
        return db::query_value<double>(conn(), sql, id).value_or(-999);
    }
    double stock(std::int64_t id) { return number("SELECT stock_quantity FROM products WHERE id = ?1", id); }
    double cost(std::int64_t id) { return number("SELECT cost_price FROM products WHERE id = ?1", id); }
    std::int64_t rows(const std::string& table) {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM " + table).value_or(-1);
    }
    std::string text(const std::string& sql, std::int64_t id) {
        auto st = conn().prepare("SELECT CAST((" + sql + ") AS TEXT)");
        st.bind(1, id);
        if (!st.step() || st.is_null(0)) return "<null>";
        return st.get<std::string>(0);
    }

    // Everything a purchasing write may change, as one comparable text.
    std::string snapshot() {
        std::string out;
        for (const char* sql :
             {"SELECT group_concat(id || ':' || stock_quantity || ':' || cost_price, ' ') FROM products",
              "SELECT group_concat(id || ':' || purchase_number, ' ') FROM purchases",
              "SELECT COUNT(*) FROM purchase_items", "SELECT COUNT(*) FROM inventory_movements",
              "SELECT group_concat(id || ':' || status || ':' || COALESCE(converted_purchase_id, '-'), ' ') "
              "FROM purchase_orders",
              "SELECT COUNT(*) FROM purchase_order_items", "SELECT COUNT(*) FROM purchase_returns",
              "SELECT COUNT(*) FROM purchase_return_items"}) {
            auto st = conn().prepare(std::string("SELECT CAST((") + sql + ") AS TEXT)");
            st.step();
            out += st.is_null(0) ? "-" : st.get<std::string>(0);
            out += " | ";
        }
        return out;
    }

    // Today's local date as document numbers carry it (a run across local
    // midnight can fail; the numbering routine has its own pinned tests).
    static std::string local_day(int days_back = 0) {
        std::time_t now = std::time(nullptr) - days_back * 86400;
        std::tm tm{};
        localtime_r(&now, &tm);
        char buf[16];
        std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
        return buf;
    }

    std::int64_t user = 0;
};

// Keys of a JSON object text in the order they were written.
inline std::vector<std::string> written_keys(const std::string& object_text) {
    std::vector<std::string> keys;
    const OrderedJson parsed = OrderedJson::parse(object_text);
    for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace corvello::testing
