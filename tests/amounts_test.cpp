// Numbers a caller sends are bounded: amounts, totals, taxes and rates at
// 1e12, quantities at 1e9, in every command that takes them; and the report
// sums over the largest allowed figures stay numbers.
#include "commands/amounts.hpp"
#include "sales_support.hpp"

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

namespace corvello::testing {
namespace {

// Each test starts signed in as "admin", with one product and one party already stored for the
// requests to refer to.
class AmountsTest : public SalesTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the sign-in and the two rows below build on it.
        SalesTest::SetUp();
        user = sign_in_as("admin");
        rice = product("Rice", 1e6);
        vendor = party("Vendor");
    }
    // Everything a refused call could have written to.
    std::string written() {
        // Joins the row counts of twelve tables and the stock of rice into one text, so comparing
        // two such texts shows whether a call left anything behind. A count catches added or
        // removed rows; an edit in place shows only in the stock of rice.
        std::string out;
        for (const char* t : {"products", "sales", "sale_items", "purchases", "purchase_orders", "purchase_returns",
                              "sales_returns", "services", "amc_contracts", "parties", "held_bills",
                              "inventory_movements"})
            out += std::to_string(count(t)) + " ";
        return out + std::to_string(stock(rice));
    }
    std::int64_t rice = 0, vendor = 0;
};

// Every case is an otherwise valid request with one number swapped in. A first pass sends figures
// above the limit and expects a refusal that writes nothing; a second sends the limit itself and
// expects success, which also proves that the rest of the request was sound.
TEST_F(AmountsTest, NumbersBeyondWhatAShopHoldsAreRefused) {
    // The limits are written out here and not taken from the header, so the test does not follow a
    // change there: an amount bound of 1.5e12 or more lets the first refused value in, and one
    // below 1e12 turns the accepted value away.
    constexpr double kAmount = 1e12, kQuantity = 1e9;
    // The purchase that the purchase return cases refer to. It buys one unit, which caps what they
    // can give back. The extra braces inside "items" make it an array holding one object.
    const auto bought = ok("purchases_create", {{"data", {{"user_id", user}, {"supplier_id", vendor}, {"subtotal", 10},
                                                          {"tax_amount", 0}, {"total", 10},
                                                          {"items", {{{"product_id", rice}, {"product_name", "Rice"},
                                                                      {"quantity", 1}, {"unit_price", 10},
                                                                      {"gst_rate", 0}, {"tax_amount", 0},
                                                                      {"line_total", 10}}}}}}})
                            .get<std::int64_t>();
    // A sales return names the sale and the line within it, so both ids are needed. The sale has a
    // single line, so the query finds one row.
    const auto [sale_id, sale_line] = [&] {
        const auto id = create(sale({line(rice, "Rice", 1, 10)}, 10)).at("id").get<std::int64_t>();
        return std::pair{id, value<std::int64_t>("SELECT id FROM sale_items WHERE sale_id = ?1", id)};
    }();

    struct Case {
        const char* what;
        double limit;
        // A std::function lets lambdas with different captures share one table.
        std::function<std::pair<const char*, Json>(double)> call;  // command and arguments carrying the number
    };
    // The inner lambda copies key and on_line because it runs long after this call has returned;
    // references to them would dangle.
    auto sale_with = [&](const char* key, bool on_line) {
        return [=, this](double v) {
            // Only the named field changes and nothing is recalculated: with "total" at 1e12 the
            // line still says 10, and the second pass expects that sale to be accepted.
            Json data = sale({line(rice, "Rice", 1, 10)}, 10);
            (on_line ? data["items"][0] : data)[key] = v;
            return std::pair{"sales_create", Json{{"data", data}}};
        };
    };
    auto product_with = [](const char* key) {
        return [=](double v) {
            Json data = {{"name", "P"}, {"price", 1}};
            // Replaces "price" when that is the key, and adds a new field for the stock and
            // threshold cases.
            data[key] = v;
            return std::pair{"products_create", Json{{"data", data}}};
        };
    };
    // Works like sale_with, but spells out the whole order.
    auto order_with = [&](const char* key, bool on_line) {
        return [=, this](double v) {
            Json data = {{"user_id", user}, {"subtotal", 1}, {"tax_amount", 0}, {"total", 1},
                         {"items", {{{"product_id", rice}, {"product_name", "Rice"}, {"quantity", 1}, {"unit_price", 1},
                                     {"gst_rate", 0}, {"gst_amount", 0}, {"line_total", 1}}}}};
            (on_line ? data["items"][0] : data)[key] = v;
            return std::pair{"purchase_orders_create", Json{{"data", data}}};
        };
    };
    const std::vector<Case> cases = {
        {"a sale's total", kAmount, sale_with("total", false)},
        {"a sale's tax", kAmount, sale_with("tax_amount", false)},
        {"a sale line's tax", kAmount, sale_with("cgst_amount", true)},
        {"a sale line's price", kAmount, sale_with("unit_price", true)},
        {"a sale line's quantity", kQuantity, sale_with("quantity", true)},
        {"a product's price", kAmount, product_with("price")},
        {"a product's stock", kQuantity, product_with("stock_quantity")},
        {"a product's threshold", kQuantity, product_with("low_stock_threshold")},
        {"a purchase order's total", kAmount, order_with("total", false)},
        {"a purchase order line's quantity", kQuantity, order_with("quantity", true)},
        {"a purchase's tax", kAmount,
         [&](double v) {
             // No lines are sent, so the tax is the only figure here that can be out of range.
             return std::pair{"purchases_create", Json{{"data", {{"user_id", user}, {"subtotal", 0}, {"tax_amount", v},
                                                                 {"total", 0}, {"items", Json::array()}}}}};
         }},
        {"a purchase line's quantity", kQuantity,
         [&](double v) {
             return std::pair{"purchases_create",
                              Json{{"data", {{"user_id", user}, {"supplier_id", vendor}, {"subtotal", 10},
                                             {"tax_amount", 0}, {"total", 10},
                                             {"items", {{{"product_id", rice}, {"product_name", "Rice"},
                                                         {"quantity", v}, {"unit_price", 10}, {"gst_rate", 0},
                                                         {"tax_amount", 0}, {"line_total", 10}}}}}}}};
         }},
        {"a purchase return's price", kAmount,
         [&](double v) {
             // Half of the one unit bought is returned, so the quantity is acceptable and the
             // price alone decides the answer, also when the limit itself is sent.
             return std::pair{"purchase_returns_create",
                              Json{{"purchaseId", bought}, {"userId", user}, {"reason", nullptr},
                                   {"items", {{{"product_id", rice}, {"product_name", "Rice"}, {"quantity", 0.5},
                                               {"unit_price", v}}}}}};
         }},
        {"a purchase return's quantity", kQuantity,
         [&](double v) {
             return std::pair{"purchase_returns_create",
                              Json{{"purchaseId", bought}, {"userId", user}, {"reason", nullptr},
                                   {"items", {{{"product_id", rice}, {"product_name", "Rice"}, {"quantity", v},
                                               {"unit_price", 10}}}}}};
         }},
        {"a sales return's quantity", kQuantity,
         [&](double v) {
             return std::pair{"sales_returns_create",
                              Json{{"saleId", sale_id}, {"userId", user}, {"reason", nullptr},
                                   {"items", {{{"sale_item_id", sale_line}, {"product_id", rice},
                                               {"product_name", "Rice"}, {"quantity", v}}}}}};
         }},
        {"a service's rate", kAmount,
         [](double v) { return std::pair{"services_create", Json{{"data", {{"name", "S"}, {"rate", v}}}}}; }},
        {"a contract's amount", kAmount,
         [](double v) {
             return std::pair{"amc_create", Json{{"data", {{"product_service_name", "AC"}, {"start_date", "2024-01-01"},
                                                           {"end_date", "2025-01-01"}, {"amount", v}}}}};
         }},
        {"a party's opening balance", kAmount,
         [](double v) { return std::pair{"parties_create", Json{{"data", {{"name", "N"}, {"opening_balance", v}}}}}; }},
        {"a held bill's discount", kAmount,
         [&](double v) {
             return std::pair{"held_bills_create", Json{{"data", {{"label", "L"}, {"user_id", user}, {"items_json", "[]"},
                                                                  {"discount_amount", v}}}}};
         }},
        {"a stock adjustment", kQuantity,
         [&](double v) {
             return std::pair{"inventory_adjust", Json{{"data", {{"product_id", rice}, {"adjustment_type", "adjustment"},
                                                                 {"quantity_change", v}, {"user_id", user}}}}};
         }},
    };
    // All refusals run before any case is accepted, so they work against the rows made above and
    // not against figures at the limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // For an amount these are 1.5e12, a little over the bound, and 1e308, which is still
        // finite but overflows a double when added to itself.
        for (double v : {c.limit * 1.5, 1e308}) {
            const auto [command, args] = c.call(v);
            // Taken again for each value, so a figure wrongly stored by one call does not fail the
            // comparisons after it.
            const std::string before = written();
            // The exact text matters: returning 1.5e9 units also exceeds the one unit bought or
            // sold, yet the answer must be about the range.
            EXPECT_EQ(err(command, args), "Amount out of range") << v;
            EXPECT_EQ(written(), before);
        }
    }
    // The largest allowed figure still goes through (a return cannot give back more than was sold or bought).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The skip goes by the wording of the label, so renaming the two return quantity cases
        // would bring them back into this pass.
        if (std::string_view(c.what).ends_with("return's quantity")) continue;
        const auto [command, args] = c.call(c.limit);
        Reply r = call(command, args);
        EXPECT_TRUE(r.ok) << r.text;
    }
}

// Two sales of the largest total the shop may record: the day's summary and
// the sales report still answer numbers. The figures are the bounds
// themselves, so a bound raised far enough for two of them to overflow fails
// here.
TEST_F(AmountsTest, ReportSumsOfTheLargestAllowedAmountsStayNumbers) {
    const double most = commands::kMaxAmount;
    for (int i = 0; i < 2; ++i) {
        Json data = sale({line(rice, "Rice", 1, most)}, most);
        // The line total and the tax are set to the bound as well, so each sum in the reports adds
        // two figures of the largest size.
        data["items"][0]["line_total"] = most;
        data["tax_amount"] = most;
        create(data);
    }
    // The type is checked first because get<double>() throws on a null, and null is how the JSON
    // library writes an infinity or NaN.
    auto finite = [](const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    // The day is read from the stored sale in local time, so the reports are asked for the day on
    // which the sales were filed.
    const std::string today = value<std::string>("SELECT date(created_at, 'localtime') FROM sales WHERE id = ?1", 1);
    const Json summary = ok("reports_daily_summary", {{"date", today}});
    for (const char* key : {"total_sales", "total_tax"}) {
        EXPECT_TRUE(finite(summary.at(key))) << key << ": " << summary.at(key);
        // Exact equality is fair here: 2e12 is a whole number far below 2^53, so the double holds
        // it without rounding.
        EXPECT_EQ(summary.at(key), 2 * most) << key;
    }
    const Json report = ok("reports_sales", {{"from", today}, {"to", today}});
    // Both sales fall on one day and must share one row. The check stops the test before report[0]
    // is read from an empty list.
    ASSERT_EQ(report.size(), 1u);
    EXPECT_TRUE(finite(report[0].at("total_sales"))) << report[0].at("total_sales");
    EXPECT_EQ(report[0].at("total_sales"), 2 * most);
}

}  // namespace
}  // namespace corvello::testing
