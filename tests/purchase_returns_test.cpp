// Purchase returns: what remains returnable, the debit note's amounts, its
// stock effect, and the reads.
#include "purchasing_support.hpp"

namespace corvello::testing {
namespace {

// Sends the purchase return commands by name with JSON arguments and compares the reply, the
// stored rows, the stock and the movement log with worked figures. A test first makes products and
// a purchase, because what can be returned is measured against that purchase's lines, and then
// sends lines built by back through give_back. Earlier returns reduce what later ones may take, so
// the order of calls matters. Around refusals, row counts or snapshots show that nothing was kept.
class PurchaseReturnsTest : public PurchasingTest {
protected:
    // Leaves out gst_rate, gst_amount, hsn_code and line_total; a test that is about one of them
    // adds it to the result.
    static Json back(std::int64_t product_id, const std::string& name, double quantity, double unit_price = 10) {
        return {{"product_id", product_id}, {"product_name", name}, {"quantity", quantity}, {"unit_price", unit_price}};
    }
    // Hands back the whole Reply, so a test can read a refusal's text as well as a success. Braces
    // round a single Json value may yield that value itself instead of a one-element array, which
    // is why items passes through as_list.
    Reply give_back(std::int64_t purchase_id, const Json& items, const Json& reason = nullptr) {
        return call("purchase_returns_create",
                    Json{{"purchaseId", purchase_id}, {"userId", user}, {"reason", reason}, {"items", as_list(items)}});
    }
};

// The refusals in the order they are checked; none stores anything.
TEST_F(PurchaseReturnsTest, RefusalsInTheirOrder) {
    // The opening 50 plus the 10 bought make 60 in stock, yet the last case is refused at 11: the
    // limit is what this purchase brought in, not what is on hand.
    auto rice = product("Rice", 50);
    auto bought = purchase({line(rice, "Rice", 10, 10)});
    struct Case {
        const char* what;
        std::int64_t purchase;
        Json items;
        const char* error;
    };
    // The first two cases each break two rules, and the error shows which check comes first: an
    // empty list wins over purchase 999, and purchase 999 wins over the zero quantity. In the last
    // case both lines are wrong and the message is about the first. A quantity of 5e-10 is above
    // zero but too small to count as positive.
    const std::vector<Case> cases = {
        {"no lines, even for a missing purchase", 999, Json::array(), "Select at least one item to return"},
        {"missing purchase before any line check", 999, {back(rice, "Rice", 0)}, "Purchase not found"},
        {"zero quantity", bought, {back(rice, "Rice", 0)}, "Quantity for Rice must be positive"},
        {"a quantity inside the comparison's slack", bought, {back(rice, "Rice", 5e-10)},
         "Quantity for Rice must be positive"},
        {"negative quantity",
         bought,
         {back(rice, "Rice", 1), back(rice, "Rice", -2)},
         "Quantity for Rice must be positive"},
        {"lines are checked in order",
         bought,
         {back(rice, "Rice", 11), back(rice, "Rice", 0)},
         "Cannot return 11 of Rice \u2014 only 10 remain on this purchase"},
    };
    const std::string before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = give_back(c.purchase, c.items);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, c.error);
    }
    EXPECT_EQ(snapshot(), before);
    // A malformed line rejects the whole call before it runs.
    Json missing_price = {back(rice, "Rice", 1), {{"product_id", rice}, {"product_name", "Rice"}, {"quantity", 1}}};
    EXPECT_NE(give_back(bought, missing_price).text.find("missing field `unit_price`"), std::string::npos);
    EXPECT_EQ(snapshot(), before);
}

// Returns against one purchase, one after another: what each asks, and the
// failure it meets (empty: it is recorded).
TEST_F(PurchaseReturnsTest, RemainingQuantityArithmeticAndMessage) {
    auto rice = product("Rice", 100);
    auto tea = product("Tea", 100);
    auto oil = product("Oil", 100);
    auto salt = product("Salt", 100);
    auto sugar = product("Sugar", 100);
    // Rice stands on two lines, 6 at 10 and 4 at 11, which count together as 10 returnable
    // whatever their prices. Sugar is not bought, so its remainder is 0.
    auto bought = purchase({line(rice, "Rice", 6, 10), line(tea, "Tea", 1, 10), line(oil, "Oil", 2.5, 10),
                            line(salt, "Salt", 0.3, 10), line(rice, "Rice", 4, 11)});
    const std::string dash = " \u2014 only ";
    struct Step {
        Json items;
        std::string error;
    };
    // The steps build on each other and must keep this order. Rice starts at 10: returning 4
    // leaves 6, so 7 is refused. Next, the first line takes 4 of those 6 and the second finds 2
    // left, so 3 is refused and the 4 is not kept either. That is why 4 and 2 then succeed and
    // leave 0.
    const std::vector<Step> steps = {
        {{back(rice, "Rice", 4)}, ""},
        {{back(rice, "Rice", 7)}, "Cannot return 7 of Rice" + dash + "6 remain on this purchase"},
        {{back(rice, "Rice", 4), back(rice, "Rice", 3)},
         "Cannot return 3 of Rice" + dash + "2 remain on this purchase"},
        {{back(rice, "Rice", 4), back(rice, "Rice", 2)}, ""},
        {{back(rice, "Rice", 0.5)}, "Cannot return 0.5 of Rice" + dash + "0 remain on this purchase"},
        {{back(sugar, "Sugar", 1)}, "Cannot return 1 of Sugar" + dash + "0 remain on this purchase"},
        {{back(oil, "Oil", 3)}, "Cannot return 3 of Oil" + dash + "2.5 remain on this purchase"},
        {{back(oil, "Oil", 2.5)}, ""},
        // 0.1 then 0.2 of 0.3 bought: their sum is 0.30000000000000004.
        {{back(salt, "Salt", 0.1)}, ""},
        {{back(salt, "Salt", 0.2)}, ""},
        // 1 - (0.7 + 0.2) is 0.10000000000000009 in binary; the message says 0.1.
        {{back(tea, "Tea", 0.7), back(tea, "Tea", 0.2)}, ""},
        {{back(tea, "Tea", 0.5)}, "Cannot return 0.5 of Tea" + dash + "0.1 remain on this purchase"},
        {{back(tea, "Tea", 1e6)}, "Cannot return 1000000 of Tea" + dash + "0.1 remain on this purchase"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Counted again for each step, as successful ones add to it. A return of two lines still
        // adds one row here.
        const auto before = rows("purchase_returns");
        Reply r = give_back(bought, steps[i].items);
        if (steps[i].error.empty()) {
            EXPECT_TRUE(r.ok) << r.text;
            EXPECT_EQ(rows("purchase_returns"), before + 1);
        } else {
            EXPECT_EQ(r.text, steps[i].error);
            EXPECT_EQ(rows("purchase_returns"), before);
        }
    }
    // 100 at the start, 10 bought, then 4 + 4 + 2 returned; the refused steps took nothing.
    EXPECT_DOUBLE_EQ(stock(rice), 100);
    // Another purchase of the same product is counted on its own.
    auto again = purchase({line(rice, "Rice", 1, 10)});
    EXPECT_TRUE(give_back(again, {back(rice, "Rice", 1)}).ok);
}

// Prices that would overflow the return's own sums (a product, a NaN tax of
// 0 % of infinity, a sum) are refused as out of range. None writes.
TEST_F(PurchaseReturnsTest, NonFiniteAmountsAreRefusedBeforeAnyWrite) {
    auto rice = product("Rice", 100);
    auto bought = purchase({line(rice, "Rice", 10, 10)});
    // Amount and tax are each finite at 1.5e308 and only their total of 3e308 overflows, so
    // checking the parts one by one would not be enough.
    Json taxed = back(rice, "Rice", 1, 1.5e308);
    taxed["gst_amount"] = 1.5e308;
    // A double ends at about 1.8e308, so 2 * 1e308 is already past it, while two amounts of
    // 1.5e308 overflow only when added. The quantities stay within the 10 bought, so the
    // remaining-quantity check cannot be what refuses them.
    const std::vector<std::pair<const char*, Json>> cases = {
        {"quantity times price", Json::array({back(rice, "Rice", 2, 1e308)})},
        {"no gst_amount: the tax is NaN", Json::array({back(rice, "Rice", 5, 1e308)})},
        {"the subtotal overflows", Json::array({back(rice, "Rice", 1, 1.5e308), back(rice, "Rice", 1, 1.5e308)})},
        {"amount plus tax overflows", Json::array({taxed})},
    };
    for (const auto& [what, items] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(give_back(bought, items).text, "Amount out of range");
    }
    EXPECT_EQ(rows("purchase_returns"), 0);
    EXPECT_EQ(rows("purchase_return_items"), 0);
    EXPECT_DOUBLE_EQ(stock(rice), 110);
}

// Many lines of one product and of many products: the remainders are summed
// once per purchase, and the lines of one request add up per product.
TEST_F(PurchaseReturnsTest, LongReturnsCountPerProduct) {
    // Each of the 200 products is bought on two lines, 2 and 1, which makes 3 returnable per
    // product.
    std::vector<std::int64_t> ids;
    Json bought_lines = Json::array();
    for (int i = 0; i < 200; ++i) {
        ids.push_back(product("P" + std::to_string(i), 10));
        bought_lines.push_back(line(ids.back(), "P" + std::to_string(i), 2, 10));
        bought_lines.push_back(line(ids.back(), "P" + std::to_string(i), 1, 10));
    }
    auto bought = purchase(bought_lines);
    // These lines carry the name P while the purchase has P0, P1 and so on, so they can match only
    // by product_id. 2 of each remain afterwards.
    Json first = Json::array();
    for (auto id : ids) first.push_back(back(id, "P", 1));
    ASSERT_TRUE(give_back(bought, first).ok);
    // Two lines of 1 use up the remaining 2 exactly, so the second must see what the first has
    // taken.
    Json second = Json::array();
    for (auto id : ids) {
        second.push_back(back(id, "P", 1));
        second.push_back(back(id, "P", 1));
    }
    ASSERT_TRUE(give_back(bought, second).ok);
    EXPECT_EQ(give_back(bought, {back(ids[7], "P7", 0.5)}).text,
              "Cannot return 0.5 of P7 \u2014 only 0 remain on this purchase");
    EXPECT_DOUBLE_EQ(stock(ids[199]), 10);
}

TEST_F(PurchaseReturnsTest, AmountsStockAndCreatedResult) {
    auto rice = product("Rice", 20, true, 50);
    auto loose = product("Loose tea", 20, false, 50);
    auto kaveri = party("Kaveri Traders");
    auto bought = purchase({line(rice, "Rice", 10, 50, 18), line(loose, "Loose tea", 10, 30, 5)}, kaveri);
    const auto purchase_number = text("SELECT purchase_number FROM purchases WHERE id = ?1", bought);

    // 5 % of 1 * 50 would be 2.5, so a tax of 9 can only come from the amount sent.
    Json given = back(rice, "Rice", 1, 50);
    given["gst_rate"] = 5;
    given["gst_amount"] = 9;  // used as sent, whatever the rate
    Json rated = back(rice, "Rice", 0.5, 100);
    rated["gst_rate"] = 18;  // 50 at 18 %: 9
    rated["hsn_code"] = "1006";
    Json untaxed = back(loose, "Loose tea", 3, 0.1);
    untaxed["line_total"] = 12345;  // ignored
    Reply r = give_back(bought, {given, rated, untaxed}, "damaged");
    ASSERT_TRUE(r.ok) << r.text;
    // The raw text is examined because parsing into Json sorts the keys and would hide the order
    // they were written in.
    EXPECT_EQ(written_keys(r.text),
              (std::vector<std::string>{"id", "purchase_number", "return_number", "subtotal", "tax_amount", "total"}));
    Json created = Json::parse(r.text);
    EXPECT_EQ(created.at("purchase_number"), purchase_number);
    EXPECT_EQ(created.at("return_number"), "DN-" + local_day() + "-0001");
    // Spelled out as a sum because the comparison is exact and 3 * 0.1 is 0.30000000000000004 in
    // binary, not 0.3.
    const double subtotal = 50.0 + 50.0 + 3 * 0.1;
    EXPECT_EQ(created.at("subtotal").get<double>(), subtotal);
    EXPECT_EQ(created.at("tax_amount").get<double>(), 18.0);
    EXPECT_EQ(created.at("total").get<double>(), subtotal + 18.0);

    // Tracked stock goes down; the untracked product keeps its figure but is
    // logged; cost prices stay.
    EXPECT_DOUBLE_EQ(stock(rice), 30 - 1.5);
    EXPECT_DOUBLE_EQ(cost(rice), 50);
    // 20 at the start plus 10 bought: a purchase raises an untracked product's figure, but the
    // return of 3 does not lower it.
    EXPECT_DOUBLE_EQ(stock(loose), 30);
    const auto id = created.at("id").get<std::int64_t>();
    std::vector<double> changes;
    auto st = conn().prepare(
        "SELECT quantity_change FROM inventory_movements WHERE type = 'purchase_return' AND reference_id = ?1 "
        "AND user_id = ?2 ORDER BY id");
    st.bind_all(id, user);
    while (st.step()) changes.push_back(st.get<double>(0));
    // One movement per line in the order sent: the two Rice lines are not merged, and -3 is logged
    // although that product's stock did not move.
    EXPECT_EQ(changes, (std::vector<double>{-1, -0.5, -3}));

    Reply read = call("purchase_returns_get_by_id", Json{{"id", id}});
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(written_keys(read.text),
              (std::vector<std::string>{"id", "return_number", "purchase_id", "purchase_number", "party_id",
                                        "party_name", "user_id", "user_name", "reason", "items", "subtotal",
                                        "tax_amount", "total", "status", "created_at", "party_address", "party_gstin"}));
    Json ret = Json::parse(read.text);
    EXPECT_EQ(ret.at("party_name"), "Kaveri Traders");
    EXPECT_EQ(ret.at("party_address"), "MG Road");  // the debit note's recipient
    EXPECT_EQ(ret.at("party_gstin"), "29ABCDE1234F1Z5");
    // What the reply calls party_id is the supplier row's id. The query needs no condition, since
    // this test makes a single purchase.
    EXPECT_EQ(ret.at("party_id"), db::query_value<std::int64_t>(conn(), "SELECT supplier_id FROM purchases").value());
    EXPECT_EQ(ret.at("user_name"), "Test manager");
    EXPECT_EQ(ret.at("reason"), "damaged");
    EXPECT_EQ(ret.at("status"), "completed");
    ASSERT_EQ(ret.at("items").size(), 3u);
    struct Line {
        double rate, tax, line_total;
        const char* hsn;
    };
    const std::vector<Line> lines = {{5, 9, 50, ""}, {18, 9, 50, "1006"}, {0, 0, 3 * 0.1, ""}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const Json& item = ret.at("items")[i];
        EXPECT_EQ(item.at("gst_rate").get<double>(), lines[i].rate);
        EXPECT_EQ(item.at("gst_amount").get<double>(), lines[i].tax);
        EXPECT_EQ(item.at("line_total").get<double>(), lines[i].line_total);
        EXPECT_EQ(item.at("hsn_code"), lines[i].hsn);
    }
    EXPECT_EQ(ret.at("subtotal").get<double>(), created.at("subtotal").get<double>());
}

TEST_F(PurchaseReturnsTest, ListNewestFirstAndWalkInPurchase) {
    auto rice = product("Rice", 20);
    auto walk_in = purchase({line(rice, "Rice", 10, 10)});
    EXPECT_EQ(ok("purchase_returns_get_all"), Json::array());
    ASSERT_TRUE(give_back(walk_in, {back(rice, "Rice", 1)}).ok);
    ASSERT_TRUE(give_back(walk_in, {back(rice, "Rice", 2), back(rice, "Rice", 3)}).ok);
    // Both returns may be created within the same second, so their dates are set apart by id: 1
    // becomes 2026-01-01 and 2 becomes 2026-01-02. The pattern gives a valid date only for ids of
    // one digit.
    conn().execute("UPDATE purchase_returns SET created_at = '2026-01-0' || id || ' 10:00:00'");

    Json list = ok("purchase_returns_get_all");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].at("items").size(), 2u);
    EXPECT_DOUBLE_EQ(list[0].at("items")[1].at("quantity").get<double>(), 3);
    EXPECT_EQ(list[1].at("items").size(), 1u);
    // Without a vendor the id reads as 0 and the name as an empty text, while address and GSTIN
    // are null, so a caller meets both forms.
    EXPECT_EQ(list[1].at("party_id"), 0);
    EXPECT_EQ(list[1].at("party_name"), "");
    EXPECT_TRUE(list[1].at("party_address").is_null());
    EXPECT_TRUE(list[1].at("party_gstin").is_null());
    EXPECT_EQ(list[1].at("reason"), "");
    EXPECT_TRUE(ok("purchase_returns_get_by_id", {{"id", 999}}).is_null());
}

// A failure at the third line of a purchase, a conversion or a return leaves
// nothing of it, and the next document takes the number it would have had.
TEST_F(PurchaseReturnsTest, BadProductOnTheThirdLineRollsBackWhole) {
    auto rice = product("Rice", 10, true, 40);
    auto dal = product("Dal", 10, true, 60);
    auto doomed = product("Withdrawn", 10);
    auto kaveri = party("Kaveri Traders");
    auto stocked = purchase({line(rice, "Rice", 5, 40), line(dal, "Dal", 5, 60), line(doomed, "Withdrawn", 5, 1)});
    conn().exec("PRAGMA foreign_keys=OFF");
    conn().execute("DELETE FROM products WHERE id = ?1", doomed);
    conn().exec("PRAGMA foreign_keys=ON");

    Json po_line = {{"product_id", rice}, {"product_name", "Rice"}, {"quantity", 2},   {"unit_price", 41},
                    {"gst_rate", 0},      {"gst_amount", 0},        {"line_total", 82}};
    // The order is accepted with the deleted product on its third line; the failure comes only at
    // the conversion.
    Json po_lines = {po_line, po_line, po_line};
    po_lines[2]["product_id"] = doomed;
    Json order = purchase_data(po_lines, std::nullopt);
    order.erase("supplier_id");
    order["party_id"] = kaveri;
    auto po = ok("purchase_orders_create", {{"data", order}}).get<std::int64_t>();

    struct Case {
        const char* what;
        std::string command;
        Json args;
        std::string next_number;  // what the repaired retry is numbered
    };
    const std::string day = local_day();
    // The setup purchase took today's PO number 0001, so the next direct one is 0002, while
    // conversions and returns have no document yet and start at 0001. The first two lines of each
    // case are valid, so there is work to undo when the third fails.
    const std::vector<Case> cases = {
        {"direct purchase",
         "purchases_create",
         {{"data", purchase_data({line(rice, "Rice", 1, 99), line(dal, "Dal", 1, 99), line(doomed, "Withdrawn", 1, 9)},
                                 kaveri)}},
         "PO-" + day + "-0002"},
        {"conversion", "purchase_orders_convert_to_purchase", {{"id", po}, {"userId", user}}, "PUR-" + day + "-0001"},
        {"return",
         "purchase_returns_create",
         {{"purchaseId", stocked},
          {"userId", user},
          {"items", {back(rice, "Rice", 1), back(dal, "Dal", 1), back(doomed, "Withdrawn", 1)}}},
         "DN-" + day + "-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = snapshot();
        EXPECT_EQ(err(c.command, c.args), "FOREIGN KEY constraint failed");
        EXPECT_EQ(snapshot(), before);
        // 10 at the start plus 5 bought. Had the lines before the failing one been kept, their
        // quantities would show here and the prices 99 or 41 in the cost.
        EXPECT_DOUBLE_EQ(stock(rice), 15);
        EXPECT_DOUBLE_EQ(cost(rice), 40);
    }
    // The vendor's supplier row, resolved before the transactions, stayed
    // and is the one reused.
    EXPECT_EQ(rows("suppliers"), 1);

    // Repaired, each goes through with the number the failed one would have had.
    Json fixed_purchase = purchase_data({line(rice, "Rice", 1, 99), line(dal, "Dal", 1, 99)}, kaveri);
    auto p = ok("purchases_create", {{"data", fixed_purchase}}).get<std::int64_t>();
    EXPECT_EQ(text("SELECT purchase_number FROM purchases WHERE id = ?1", p), cases[0].next_number);
    // Points the order's third line at Dal. The order can still be converted because the failed
    // attempt left its state unchanged.
    conn().execute("UPDATE purchase_order_items SET product_id = ?1 WHERE product_id = ?2", dal, doomed);
    auto converted = ok("purchase_orders_convert_to_purchase", {{"id", po}, {"userId", user}}).get<std::int64_t>();
    EXPECT_EQ(text("SELECT purchase_number FROM purchases WHERE id = ?1", converted), cases[1].next_number);
    Json made =
        ok("purchase_returns_create",
           {{"purchaseId", stocked}, {"userId", user}, {"items", {back(rice, "Rice", 1), back(dal, "Dal", 1)}}});
    EXPECT_EQ(made.value("return_number", ""), cases[2].next_number);
    EXPECT_EQ(rows("suppliers"), 1);
    // The direct purchase and the conversion name the same vendor and must share one supplier row;
    // the setup purchase has none.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(),
                                            "SELECT COUNT(DISTINCT supplier_id) FROM purchases "
                                            "WHERE supplier_id IS NOT NULL"),
              1);
}

}  // namespace
}  // namespace corvello::testing
