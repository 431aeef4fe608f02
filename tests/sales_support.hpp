#pragma once
// Fixture of the sales tests: a signed-in cashier, products made straight in
// the database, and sales as the payment dialog sends them.
#include "support.hpp"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace corvello::testing {

class SalesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        user = sign_in_as("cashier");
    }

    std::int64_t product(const std::string& name, double stock, bool tracked = true) {
        conn().execute("INSERT INTO products (name, price, stock_quantity, track_inventory) VALUES (?1, 10, ?2, ?3)",
                       name, stock, tracked);
        return conn().last_insert_rowid();
    }
    std::int64_t table(const std::string& name, const std::string& status) {
        conn().execute("INSERT INTO tables_restaurant (name, status) VALUES (?1, ?2)", name, status);
        return conn().last_insert_rowid();
    }
    std::int64_t party(const std::string& name, const std::string& gstin = "") {
        conn().execute("INSERT INTO parties (name, gstin) VALUES (?1, ?2)", name, gstin);
        return conn().last_insert_rowid();
    }

    // A line of `quantity` at `price`, without tax or discount.
    static Json line(std::int64_t product_id, const std::string& name, double quantity, double price) {
        return {{"product_id", product_id}, {"product_name", name}, {"quantity", quantity},
                {"unit_price", price},      {"discount", 0},        {"line_total", quantity * price}};
    }
    // A braced list of one object reaches a Json parameter as that object.
    static Json list(const Json& items) { return items.is_array() ? items : Json::array({items}); }
    Json sale(const Json& items, double total = 100) const {
        return {{"user_id", user},
                {"subtotal", total},
                {"tax_amount", 0},
                {"total", total},
                {"payment_method", "cash"},
                {"items", list(items)}};
    }
    Json create(const Json& data) { return ok("sales_create", {{"data", data}}); }
    // A kept order's text holding one line, as the till writes it.
    static std::string order_of(std::int64_t product_id, double quantity, double price) {
        return Json{{"items", Json::array({{{"product_id", product_id}, {"quantity", quantity},
                                            {"unit_price", price}, {"discount", 0}}})}}
            .dump();
    }
    // Keeps an order for the table as its screen does, from the revision the
    // screen last read (null: none); answers the new revision.
    std::int64_t keep(std::int64_t table, std::optional<std::int64_t> revision = std::nullopt,
                      const std::string& items = "{\"items\":[]}") {
        Json data = {{"table_id", table}, {"label", "Table"}, {"user_id", user}, {"items_json", items}};
        data["revision"] = revision ? Json(*revision) : Json(nullptr);
        return ok("held_bills_keep_for_table", {{"data", data}}).get<std::int64_t>();
    }

    std::int64_t count(const std::string& table) {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM " + table).value_or(-1);
    }
    double stock(std::int64_t id) {
        return db::query_value<double>(conn(), "SELECT stock_quantity FROM products WHERE id = ?1", id).value_or(-999);
    }
    template <class T>
    T value(const std::string& sql, std::int64_t id) {
        auto v = db::query_value<T>(conn(), sql, id);
        EXPECT_TRUE(v.has_value()) << sql;
        return v.value_or(T{});
    }

    // A sale row with a chosen number, time and status, as if recorded earlier.
    std::int64_t stored_sale(const std::string& number, const std::string& created_at = "2024-05-01 10:00:00",
                             const std::string& status = "completed", std::optional<std::int64_t> customer = {}) {
        conn().execute(
            "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method, status, customer_id, "
            "created_at) VALUES (?1, ?2, 100, 100, 'cash', ?3, ?4, ?5)",
            number, user, status, customer, created_at);
        return conn().last_insert_rowid();
    }

    static std::string local_day(std::time_t t = std::time(nullptr)) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char buf[16];
        std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
        return buf;
    }

    std::int64_t user = 0;
};

}  // namespace corvello::testing
