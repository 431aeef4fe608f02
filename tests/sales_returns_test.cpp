// Sales returns: what may come back, what is refunded, and the credit notes.
#include "sales_support.hpp"

#include <optional>
#include <tuple>
#include <vector>

namespace corvello::testing {
namespace {

// Exercises the sales-return commands end to end and checks the reply, the stored rows, the stock
// and the movement log. A test usually makes a sale through sold(), builds request lines with
// back() from the sale line ids it gets, then sends them with give_back() when the return should
// succeed, or with args() and err() when it should be refused. The sale has to come first, because
// a return line is tied to a row of sale_items by id. Two tests go below the commands: one inserts
// its rows straight into the tables, the other looks at query plans. Expected credit-note numbers
// start at 0001, so a test relies on starting with no returns in the database.
class SalesReturnsTest : public SalesTest {
protected:
    // A sale of the given lines; answers its id and its line ids in order.
    std::pair<std::int64_t, std::vector<std::int64_t>> sold(const Json& items, const Json& extra = Json::object()) {
        // The keys of extra are laid over the finished sale, so a test can set the customer or the
        // interstate flag and win over what sale() put there.
        Json data = sale(items);
        data.update(extra);
        const auto id = create(data).at("id").get<std::int64_t>();
        std::vector<std::int64_t> lines;
        // Ordering by id pairs lines[i] with the i-th item sent, which holds as long as the sale
        // inserts its lines in request order. Tests index lines by that position.
        auto st = conn().prepare("SELECT id FROM sale_items WHERE sale_id = ?1 ORDER BY id");
        st.bind(1, id);
        while (st.step()) lines.push_back(st.get<std::int64_t>(0));
        return {id, lines};
    }
    // The line carries no price or tax, so a refund in these tests has to come from the stored
    // sale line. The name defaults to Rice; tests with other products pass their own, since it can
    // show up in messages.
    static Json back(std::int64_t sale_item_id, std::int64_t product_id, double quantity,
                     const std::string& name = "Rice") {
        return {{"sale_item_id", sale_item_id}, {"product_id", product_id}, {"product_name", name},
                {"quantity", quantity}};
    }
    // Callers hand over either a braced list of lines or one bare line; both go through list()
    // before they become the items of the request.
    Json args(std::int64_t sale_id, const Json& items) const {
        return {{"saleId", sale_id}, {"userId", user}, {"reason", "Damaged"}, {"items", list(items)}};
    }
    Json give_back(std::int64_t sale_id, const Json& items) { return ok("sales_returns_create", args(sale_id, items)); }
    // Counts over the whole database, not one sale. The fallback of -1 can't be mistaken for a
    // real count, so a query without a value fails a check for 0.
    std::int64_t return_moves() {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM inventory_movements WHERE type = 'return'")
            .value_or(-1);
    }
};

TEST_F(SalesReturnsTest, PartialReturnsUntilNothingRemains) {
    const auto rice = product("Rice", 10);
    const auto [sale_id, lines] = sold({line(rice, "Rice", 3, 40)});
    const std::string cn = "CN-" + local_day() + "-";

    // Ten in stock less three sold leaves 7, and two back make 9. The refund is 2 x 40 = 80.
    Json first = give_back(sale_id, {back(lines[0], rice, 2)});
    EXPECT_EQ(first.at("return_number"), cn + "0001");
    EXPECT_EQ(first.at("invoice_number"), "INV-" + local_day() + "-0001");
    EXPECT_EQ(first.at("total"), 80);
    EXPECT_EQ(stock(rice), 9);

    // Two of three are already back, so the remainder in the message is 3 - 2 = 1. The whole
    // request is refused; it isn't cut down to the one that is left.
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[0], rice, 2)})),
              "Cannot return 2 of Rice: only 1 remaining");
    // 0002 follows 0001 directly although a refused return lies between them, so a refusal uses up
    // no number.
    EXPECT_EQ(give_back(sale_id, {back(lines[0], rice, 1)}).at("return_number"), cn + "0002");
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[0], rice, 1)})),
              "Cannot return 1 of Rice: only 0 remaining");
    EXPECT_EQ(stock(rice), 10);

    // The join ties each movement to its return by both reference_id and user_id, so a movement
    // with the wrong return or user would drop out of the sum. Here 2 + 1 = 3.
    EXPECT_EQ(db::query_value<double>(conn(),
                                      "SELECT SUM(m.quantity_change) FROM inventory_movements m JOIN sales_returns r "
                                      "ON m.reference_id = r.id AND m.user_id = r.user_id WHERE m.type = 'return'"),
              3);
    EXPECT_EQ(return_moves(), 2);
}

TEST_F(SalesReturnsTest, RefusalsWriteNothing) {
    const auto rice = product("Rice", 10);
    const auto dal = product("Dal", 10);
    const auto [sale_id, lines] = sold({line(rice, "Rice", 3, 40), line(dal, "Dal", 1, 90)});
    // A second sale of the same product gives a line id that exists but belongs elsewhere. It also
    // fixes the stock that the loop expects: 10 - 3 - 5 = 2.
    const auto [other_sale, other_lines] = sold({line(rice, "Rice", 5, 40)});

    // Each case holds the complete request and the exact error text; what only labels the case in
    // a failure report.
    struct Case {
        const char* what;
        Json args;
        std::string error;
    };
    // Everything but the user id is valid here, so the refusal can only come from the user
    // differing from the one the tests act as.
    Json stranger = args(sale_id, {back(lines[0], rice, 1)});
    stranger["userId"] = user + 7;
    // The names show which text a message uses. For a line of this sale it is the stored name, so
    // "Sent name" comes out as Dal. For a line that isn't in the sale it is the sent name,
    // Basmati, or nothing when none was sent. A line of another sale counts as having 0 remaining,
    // even though 5 were sold there.
    const std::vector<Case> cases = {
        {"zero quantity", args(sale_id, {back(lines[1], dal, 0, "Sent name")}), "Quantity for Dal must be positive"},
        {"negative quantity", args(sale_id, {back(lines[0], rice, -1)}), "Quantity for Rice must be positive"},
        {"a line of another sale", args(sale_id, {back(other_lines[0], rice, 1, "Basmati")}),
         "Cannot return 1 of Basmati: only 0 remaining"},
        {"no sale line named", args(sale_id, {Json{{"product_id", rice}, {"quantity", 1}}}),
         "Cannot return 1 of : only 0 remaining"},
        {"product differs from the sale line", args(sale_id, {back(lines[0], dal, 1)}),
         "Return line does not match the sale line"},
        {"one line twice beyond what was sold", args(sale_id, {back(lines[0], rice, 2), back(lines[0], rice, 2)}),
         "Cannot return 2 of Rice: only 1 remaining"},
        {"a good line before a bad one", args(sale_id, {back(lines[1], dal, 1), back(lines[0], rice, 4)}),
         "Cannot return 4 of Rice: only 3 remaining"},
        {"unknown sale", args(sale_id + 100, {back(lines[0], rice, 1)}), "Query returned no rows"},
        {"another user's return", stranger, "Not allowed"},
        {"no items", args(sale_id, Json::array()), "Select at least one item to return"},
    };
    // The cases share one database, so the zero counts hold only if every earlier case left
    // nothing behind as well. The case with a good line before a bad one matters most here: its
    // first line must not survive the failure of the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(err("sales_returns_create", c.args), c.error);
        EXPECT_EQ(count("sales_returns"), 0);
        EXPECT_EQ(count("return_items"), 0);
        EXPECT_EQ(return_moves(), 0);
        EXPECT_EQ(stock(rice), 2);
    }
    // Built by hand because args() would pass the items through list(). An object in place of an
    // array is refused while the arguments are read, and the message names the argument and the
    // command.
    EXPECT_EQ(err("sales_returns_create", {{"saleId", sale_id}, {"userId", user}, {"items", Json::object()}}),
              "invalid args `items` for command `sales_returns_create`: invalid type: map, expected a sequence");
    // No refusal took a credit-note number.
    EXPECT_EQ(give_back(sale_id, {back(lines[0], rice, 1)}).at("return_number"), "CN-" + local_day() + "-0001");
}

// 0.1 + 0.2 of a 0.3 line is all of it, and the message after it shows no
// floating-point noise.
TEST_F(SalesReturnsTest, FractionalQuantitiesAddUpWithinTolerance) {
    // In doubles 0.1 + 0.2 is slightly above 0.3, and 0.3 - 0.1 is slightly below 0.2, so a strict
    // comparison would refuse the second part.
    const auto rice = product("Rice", 10);
    const auto [sale_id, lines] = sold({line(rice, "Rice", 0.3, 100)});
    give_back(sale_id, {back(lines[0], rice, 0.1), back(lines[0], rice, 0.2)});
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[0], rice, 0.1)})),
              "Cannot return 0.1 of Rice: only 0 remaining");

    // The same split over two requests, so that the earlier 0.1 is now read back from stored rows
    // and not added up within one request.
    const auto [second, second_lines] = sold({line(rice, "Rice", 0.3, 100)});
    give_back(second, {back(second_lines[0], rice, 0.1)});
    give_back(second, {back(second_lines[0], rice, 0.2)});
    EXPECT_EQ(err("sales_returns_create", args(second, {back(second_lines[0], rice, 0.05)})),
              "Cannot return 0.05 of Rice: only 0 remaining");
}

// The movement row still carries the full +2, so for such a product the log and the stock figure
// are not meant to agree.
TEST_F(SalesReturnsTest, UntrackedProductIsLoggedButItsStockStays) {
    const auto bag = product("Bag", 5, false);
    const auto [sale_id, lines] = sold({line(bag, "Bag", 2, 5)});
    give_back(sale_id, {back(lines[0], bag, 2, "Bag")});
    EXPECT_EQ(stock(bag), 5);
    // Filtered by type and product, so a movement written by the sale itself can't be the value
    // that is read.
    EXPECT_EQ(value<double>("SELECT quantity_change FROM inventory_movements WHERE type = 'return' AND product_id = ?1",
                            bag),
              2);
}

// A refused third line undoes the header, the first two lines, their stock
// and their movements; the credit-note number stays free.
TEST_F(SalesReturnsTest, FailingThirdLineRollsBackTheWholeReturn) {
    // Each product starts at 10 and sells 2, so 8 is the stock to find again after the rollback.
    const auto a = product("A", 10), b = product("B", 10), c = product("C", 10);
    const auto [sale_id, lines] = sold({line(a, "A", 2, 1), line(b, "B", 2, 1), line(c, "C", 2, 1)});
    // RAISE(ABORT) undoes only the failing INSERT and leaves earlier statements of the transaction
    // in place, so the clean tables below depend on the command rolling back its own transaction.
    // A TEMP trigger is seen only by the connection that created it, so the command must run on
    // conn() for this to fire.
    conn().exec(
        "CREATE TEMP TRIGGER refuse_c BEFORE INSERT ON return_items WHEN NEW.product_name = 'C' "
        "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[0], a, 1), back(lines[1], b, 1), back(lines[2], c, 1)})),
              "line refused");
    EXPECT_EQ(count("sales_returns"), 0);
    EXPECT_EQ(count("return_items"), 0);
    EXPECT_EQ(return_moves(), 0);
    EXPECT_EQ(stock(a), 8);
    EXPECT_EQ(stock(b), 8);

    // With the trigger gone the same sale accepts a return, which shows that the failed attempt
    // left neither an open transaction nor a used number.
    conn().exec("DROP TRIGGER refuse_c");
    EXPECT_EQ(give_back(sale_id, {back(lines[0], a, 1)}).at("return_number"), "CN-" + local_day() + "-0001");
}

// The refund is what the sale line charged, in proportion: never the sent
// figures, and never the inclusive unit price taxed again.
TEST_F(SalesReturnsTest, RefundIsTheChargedShareOfTheSaleLine) {
    const auto soap = product("Soap", 10), oil = product("Oil", 10);
    // Two pieces at 118 come to 236, which already holds the tax. One of two returned gives back
    // 200 / 2 = 100 and 36 / 2 = 18, where taxing 118 again would give more.
    Json inclusive = line(soap, "Soap", 2, 118);  // GST-inclusive: 200 taxable + 36 tax
    inclusive.update({{"taxable_amount", 200}, {"cgst_amount", 18}, {"sgst_amount", 18}, {"line_total", 236}});
    // The charged base is 400 - 40 = 360 with 18 tax. One of four gives back 90 and 4.5, so the
    // discount is shared out over the pieces.
    Json discounted = line(oil, "Oil", 4, 100);  // 400 less 40, 5 % IGST
    discounted.update({{"discount", 40}, {"igst_amount", 18}, {"line_total", 378}});
    const auto [sale_id, lines] = sold({inclusive, discounted});

    // The price, tax and name sent here are all wrong on purpose; the stored row below must show
    // 118, 18 and Soap instead.
    Json sent_soap = back(lines[0], soap, 1, "Soap");
    sent_soap.update({{"unit_price", 999}, {"tax_amount", 999}, {"product_name", "Renamed"}});
    Json result = give_back(sale_id, {sent_soap, back(lines[1], oil, 1, "Oil")});
    // Subtotal and tax are summed over both lines: 190 and 22.5, together 212.5.
    EXPECT_DOUBLE_EQ(result.at("subtotal").get<double>(), 100 + 90);
    EXPECT_DOUBLE_EQ(result.at("tax_amount").get<double>(), 18 + 4.5);
    EXPECT_DOUBLE_EQ(result.at("total").get<double>(), 212.5);

    // line_total in return_items leaves the tax out, while unit_price is copied from the sale line
    // with its tax included. For soap that gives 118 beside 100, so unit price times quantity need
    // not equal line_total.
    auto st = conn().prepare(
        "SELECT product_name, unit_price, tax_amount, line_total FROM return_items ORDER BY id");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get<std::string>(0), "Soap");
    EXPECT_EQ(st.get<double>(1), 118);
    EXPECT_EQ(st.get<double>(2), 18);
    EXPECT_EQ(st.get<double>(3), 100);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.get<double>(2), 4.5);
    EXPECT_EQ(st.get<double>(3), 90);
}

// A credit note splits its tax as the sale did: the create and the list agree
// on the cess within the tax, and the list carries the sale's buyer state.
TEST_F(SalesReturnsTest, CessAndBuyerStateOfTheSaleCarryToTheCreditNote) {
    const auto pan = product("Pan masala", 10);
    const auto buyer = party("Chola Stores", "33ABCDE1234F1Z5");
    // Tax on a credit note includes the cess. One of three gives (84 + 180) / 3 = 88 as
    // tax_amount, of which 180 / 3 = 60 is reported as cess_amount. Adding the two would count the
    // cess twice.
    Json taxed = line(pan, "Pan masala", 3, 100);
    taxed.update({{"taxable_amount", 300}, {"igst_amount", 84}, {"cess_amount", 180}});
    const auto [sale_id, lines] = sold(
        {taxed}, {{"customer_id", buyer}, {"customer_state_code", "33"}, {"customer_gstin", "33ABCDE1234F1Z5"},
                  {"is_interstate", true}});

    // call() is used in place of ok() because the raw text is needed: OrderedJson keeps the keys
    // in the order they were written, so the sorted order of the reply can be checked.
    Reply r = call("sales_returns_create", args(sale_id, {back(lines[0], pan, 1, "Pan masala")}));
    ASSERT_TRUE(r.ok) << r.text;
    const auto created = OrderedJson::parse(r.text);
    std::vector<std::string> keys;
    for (const auto& [k, v] : created.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"cess_amount", "created_at", "id", "invoice_number", "return_number",
                                              "subtotal", "tax_amount", "total"}));
    EXPECT_DOUBLE_EQ(created["tax_amount"].get<double>(), 88);
    EXPECT_DOUBLE_EQ(created["cess_amount"].get<double>(), 60);
    // The creation time in the reply must be the stored one, since the list reports the same field
    // for this return later.
    EXPECT_EQ(created["created_at"], value<std::string>("SELECT created_at FROM sales_returns WHERE id = ?1",
                                                         created["id"].get<std::int64_t>()));

    const auto listed = ok("sales_returns_get_all").at(0);
    EXPECT_EQ(listed["cess_amount"], created["cess_amount"]);
    EXPECT_EQ(listed["created_at"], created["created_at"]);
    EXPECT_EQ(listed["is_interstate"], true);
    EXPECT_EQ(listed["customer_state_code"], "33");
    EXPECT_EQ(listed["customer_gstin"], "33ABCDE1234F1Z5");
}

// The quantity slack lets a hair more than what is left come back: the
// refund stops at what the line charged, and a quantity inside the slack is
// refused, never a credit note of nothing.
TEST_F(SalesReturnsTest, NoLineIsRefundedAboveItsChargeNorForNothing) {
    const auto dust = product("Dust", 10);
    // The taxable amount of 100 stands beside a unit price of 1, so a refund of 100 shows that the
    // stored charge is used and not quantity times price.
    Json one = line(dust, "Dust", 1, 1);
    one.update({{"taxable_amount", 100}, {"igst_amount", 18}});
    const auto [sale_id, lines] = sold(one);

    // In proportion, 1.0000000005 of one piece would be 100.00000005. That lies outside the few
    // rounding steps EXPECT_DOUBLE_EQ allows, so the check fails unless the share is capped at
    // 100.
    Json first = give_back(sale_id, back(lines[0], dust, 1 + 5e-10, "Dust"));
    EXPECT_DOUBLE_EQ(first.at("subtotal").get<double>(), 100);
    EXPECT_DOUBLE_EQ(first.at("tax_amount").get<double>(), 18);
    // None of these is above 1e-9. They are turned down as not positive, not as exceeding the
    // remainder, so that check must come first and must treat a tiny positive number like zero.
    for (double hair : {5e-10, 1e-9, 1e-13}) {
        SCOPED_TRACE(hair);
        EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[0], dust, hair, "Dust")})),
                  "Quantity for Dust must be positive");
    }
    // Only the first return exists, and all refunds together equal the 100 + 18 that was charged.
    EXPECT_EQ(count("sales_returns"), 1);
    EXPECT_DOUBLE_EQ(db::query_value<double>(conn(), "SELECT SUM(line_total + tax_amount) FROM return_items").value(),
                     118);
}

TEST_F(SalesReturnsTest, OverflowingRefundsAreRefusedBeforeAnyWrite) {
    // A double reaches about 1.8e308. One line of 1.5e308 fits, but two add up to infinity, so
    // checking each line alone would miss it.
    const auto huge = product("Huge", 10);
    const auto [sale_id, lines] = sold({line(huge, "Huge", 1, 1), line(huge, "Huge", 1, 1)});
    // Stored before sales were bounded.
    conn().execute("UPDATE sale_items SET taxable_amount = 1.5e308 WHERE sale_id = ?1", sale_id);
    // Each share is finite; their sum is not.
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[0], huge, 1, "Huge"), back(lines[1], huge, 1, "Huge")})),
              "Amount out of range");
    EXPECT_EQ(count("sales_returns"), 0);
    EXPECT_EQ(count("return_items"), 0);
    EXPECT_EQ(return_moves(), 0);
    // One of the two lines on its own is still accepted, so the limit applies to the sum of the
    // request and not to a large stored amount as such.
    EXPECT_EQ(give_back(sale_id, back(lines[0], huge, 1, "Huge")).at("subtotal").get<double>(), 1.5e308);
}

// Many lines, two returns: every line's remainder and the read-back figure
// come from the per-sale sums, line by line.
TEST_F(SalesReturnsTest, ReturnsOfALongSaleCountEachLineOnItsOwn) {
    const auto rice = product("Rice", 1000);
    Json items = Json::array();
    // 300 lines of 3 use 900 of the 1000 in stock. All have the same product, name and price, so
    // only the sale line id can tell them apart when the sums are made.
    for (int i = 0; i < 300; ++i) items.push_back(line(rice, "Rice", 3, 10));
    const auto [sale_id, lines] = sold(items);
    Json first = Json::array(), second = Json::array();
    // Every line gives back 1 and the even ones a further 2. Even lines end at 3 of 3, odd lines
    // at 1 of 3 with 2 still open.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        first.push_back(back(lines[i], rice, 1));
        if (i % 2 == 0) second.push_back(back(lines[i], rice, 2));
    }
    give_back(sale_id, first);
    give_back(sale_id, second);
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[10], rice, 1)})),
              "Cannot return 1 of Rice: only 0 remaining");
    // Within one request, two lines on one sale line add up.
    EXPECT_EQ(err("sales_returns_create", args(sale_id, {back(lines[11], rice, 1), back(lines[11], rice, 1.5)})),
              "Cannot return 1.5 of Rice: only 1 remaining");

    Json detail = ok("sales_get_by_id", {{"id", sale_id}});
    ASSERT_EQ(detail.at("items").size(), 300u);
    // Sale items are matched to lines by position, so this also needs sales_get_by_id to list them
    // in id order.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(detail.at("items")[i].at("returned_qty"), i % 2 == 0 ? 3 : 1) << i;
    // Another sale's lines are untouched by these returns.
    const auto [other, other_lines] = sold(line(rice, "Rice", 1, 10));
    EXPECT_EQ(ok("sales_get_by_id", {{"id", other}}).at("items")[0].at("returned_qty"), 0);
}

// The returned-quantity sums find their rows through indexes, not by
// scanning every returned line.
TEST_F(SalesReturnsTest, ReturnedSumsUseIndexes) {
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail of a step. The statement is only
    // planned and not run, so the bound 1 need not be the id of an existing row.
    auto plan = [&](const std::string& sql) {
        std::string steps;
        auto st = conn().prepare("EXPLAIN QUERY PLAN " + sql);
        st.bind(1, 1);
        while (st.step()) steps += st.get<std::string>(3) + "\n";
        return steps;
    };
    const std::string sums = plan(
        "SELECT ri.sale_item_id, SUM(ri.quantity) FROM sales_returns sr JOIN return_items ri ON ri.return_id = sr.id "
        "WHERE sr.sale_id = ?1 GROUP BY ri.sale_item_id");
    // Both the alias and the table name are looked for, since a plan step may name the table
    // either way. The plan is printed on failure.
    EXPECT_EQ(sums.find("SCAN ri"), std::string::npos) << sums;
    EXPECT_EQ(sums.find("SCAN return_items"), std::string::npos) << sums;
    const std::string one_line = plan("SELECT SUM(quantity) FROM return_items WHERE sale_item_id = ?1");
    EXPECT_NE(one_line.find("idx_return_items_sale_item"), std::string::npos) << one_line;
}

// The list's exact bytes on a fixture whose lines interleave across returns:
// cess shares, a same-second pair, a line whose sale line is gone, a return
// with no lines, and texts that need escaping.
TEST_F(SalesReturnsTest, ListBytesOnAFixedFixture) {
    // The expected text has product_id 1, so this must be the first product created in the test's
    // database.
    const auto rice = product("Rice", 10);
    conn().execute("INSERT INTO customers (id, name, gstin) VALUES (41, 'Meera \\ Sons', '29ABCDE1234F1Z5')");
    const std::int64_t meera = 41;
    // The buyer's GSTIN is left off this sale and stands only on the customer, while the state
    // code stands only on the sale. The expected list shows both, so it draws on the two tables.
    conn().execute("INSERT INTO sales (id, invoice_number, customer_id, customer_state_code, is_interstate, user_id, "
                   "subtotal, cess_amount, tax_amount, total, payment_method) "
                   "VALUES (501, 'INV-501', ?1, '29', 1, ?2, 303, 9.1, 18.1, 321.1, 'cash')",
                   meera, user);
    // The reverse case: no customer, but a GSTIN on the sale itself. The list then gives that
    // GSTIN with a null customer name.
    conn().execute("INSERT INTO sales (id, invoice_number, customer_gstin, user_id, subtotal, total, payment_method) "
                   "VALUES (502, 'INV-502', '07AAACB1234C1Z9', ?1, 100, 105, 'upi')",
                   user);
    auto sale_line = conn().prepare(
        "INSERT INTO sale_items (id, sale_id, product_id, product_name, quantity, unit_price, cess_amount, "
        "taxable_amount, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    for (const auto& [id, sale, name, quantity, price, cess, total] :
         std::vector<std::tuple<int, int, std::string, double, double, double, double>>{
             {601, 501, "Rice \"Sona\"", 3, 100, 9, 318}, {602, 501, "दाल", 0.3, 10, 0.1, 3.1},
             {603, 502, "Rice", 2, 50, 0, 105}}) {
        // The prepared statement is used again for each row; SQLite rejects new bindings on a
        // statement that has been stepped and not reset.
        sale_line.reset();
        sale_line.bind_all(id, sale, rice, name, quantity, price, cess, quantity * price, total);
        sale_line.run();
    }
    auto note = conn().prepare(
        "INSERT INTO sales_returns (id, return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, "
        "reason, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    // A missing reason and an empty one are both present, because the list must keep them apart as
    // null and "". The void return stays in the list too. 701 and 702 share a second, so their
    // order has to come from something other than the time.
    for (const auto& [id, number, sale, subtotal, tax, reason, status, at] :
         std::vector<std::tuple<int, std::string, int, double, double, std::optional<std::string>, std::string,
                                std::string>>{
             {701, "CN-0001", 501, 201, 6.2, "Damaged\nin transit", "completed", "2024-04-02 09:00:00"},
             {702, "CN-0002", 502, 75, 3.75, std::nullopt, "completed", "2024-04-02 09:00:00"},
             {703, "CN-0003", 501, 12.5, 0, "", "void", "2024-04-03 08:00:00"},
             {704, "CN-0004", 502, 0, 0, std::nullopt, "completed", "2024-04-01 23:59:59"}}) {
        note.reset();
        note.bind_all(id, number, sale, sale == 501 ? "INV-501" : "INV-502", user, subtotal, tax, subtotal + tax,
                      reason, status, at);
        note.run();
    }
    auto returned = conn().prepare(
        "INSERT INTO return_items (id, return_id, sale_item_id, product_id, product_name, quantity, unit_price, "
        "tax_amount, line_total) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    for (const auto& [id, note_id, sale_item, name, quantity, tax, total] :
         std::vector<std::tuple<int, int, int, std::string, double, double, double>>{
             {801, 702, 603, "Rice", 1, 2.5, 50}, {802, 701, 601, "Rice \"Sona\"", 1, 3, 100},
             {803, 703, 999, "Gone", 2.5, 0, 12.5}, {804, 701, 602, "दाल", 0.1, 0.2, 1},
             {805, 702, 603, "Rice", 0.5, 1.25, 25}, {806, 701, 601, "Rice \"Sona\"", 1, 3, 100}}) {
        returned.reset();
        returned.bind_all(id, note_id, sale_item, rice, name, quantity, total / quantity, tax, total);
        returned.run();
    }

    Reply r = call("sales_returns_get_all");
    ASSERT_TRUE(r.ok) << r.text;
    // The answer as the list wrote it when it read every line up front.
    const std::string expected =
        R"json([{"cess_amount":0.0,"created_at":"2024-04-03 08:00:00","customer_gstin":"29ABCDE1234F1Z5","customer_name":"Meera \\ Sons","customer_state_code":"29","id":703,"invoice_number":"INV-501","is_interstate":true,"items":[{"line_total":12.5,"product_id":1,"product_name":"Gone","quantity":2.5,"sale_item_id":999,"tax_amount":0.0,"unit_price":5.0}],"reason":"","return_number":"CN-0003","sale_id":501,"status":"void","subtotal":12.5,"tax_amount":0.0,"total":12.5,"user_name":"Test cashier"},)json"
        R"json({"cess_amount":0.0,"created_at":"2024-04-02 09:00:00","customer_gstin":"07AAACB1234C1Z9","customer_name":null,"customer_state_code":null,"id":702,"invoice_number":"INV-502","is_interstate":false,"items":[{"line_total":50.0,"product_id":1,"product_name":"Rice","quantity":1.0,"sale_item_id":603,"tax_amount":2.5,"unit_price":50.0},{"line_total":25.0,"product_id":1,"product_name":"Rice","quantity":0.5,"sale_item_id":603,"tax_amount":1.25,"unit_price":50.0}],"reason":null,"return_number":"CN-0002","sale_id":502,"status":"completed","subtotal":75.0,"tax_amount":3.75,"total":78.75,"user_name":"Test cashier"},)json"
        R"json({"cess_amount":6.033333333333333,"created_at":"2024-04-02 09:00:00","customer_gstin":"29ABCDE1234F1Z5","customer_name":"Meera \\ Sons","customer_state_code":"29","id":701,"invoice_number":"INV-501","is_interstate":true,"items":[{"line_total":100.0,"product_id":1,"product_name":"Rice \"Sona\"","quantity":1.0,"sale_item_id":601,"tax_amount":3.0,"unit_price":100.0},{"line_total":1.0,"product_id":1,"product_name":"दाल","quantity":0.1,"sale_item_id":602,"tax_amount":0.2,"unit_price":10.0},{"line_total":100.0,"product_id":1,"product_name":"Rice \"Sona\"","quantity":1.0,"sale_item_id":601,"tax_amount":3.0,"unit_price":100.0}],"reason":"Damaged\nin transit","return_number":"CN-0001","sale_id":501,"status":"completed","subtotal":201.0,"tax_amount":6.2,"total":207.2,"user_name":"Test cashier"},)json"
        R"json({"cess_amount":0.0,"created_at":"2024-04-01 23:59:59","customer_gstin":"07AAACB1234C1Z9","customer_name":null,"customer_state_code":null,"id":704,"invoice_number":"INV-502","is_interstate":false,"items":[],"reason":null,"return_number":"CN-0004","sale_id":502,"status":"completed","subtotal":0.0,"tax_amount":0.0,"total":0.0,"user_name":"Test cashier"}])json";
    // The order is 703, 702, 701, 704: newest time first, then the higher id. Cess is worked out
    // from the sale lines by quantity: 701 gives 9/3 twice plus 0.1 x 0.1/0.3, about 6.0333, and
    // the missing sale line of 703 adds 0. In the raw strings a backslash is a literal character,
    // so \n and \" are the escapes in the reply itself, while दाल stays unescaped.
    EXPECT_EQ(r.text, expected);
}

TEST_F(SalesReturnsTest, ListShowsCustomerLinesAndSortedKeys) {
    const auto rice = product("Rice", 10);
    const auto meera = party("Meera", "29ABCDE1234F1Z5");
    const auto [with_customer, lines] = sold({line(rice, "Rice", 3, 40)}, {{"customer_id", meera}});
    const auto [walk_in, walk_lines] = sold({line(rice, "Rice", 1, 40)});
    // Two request lines on one sale line stay two rows in the credit note; they are not merged
    // into one of quantity 3.
    give_back(with_customer, {back(lines[0], rice, 1), back(lines[0], rice, 2)});
    give_back(walk_in, {back(walk_lines[0], rice, 1)});

    Reply r = call("sales_returns_get_all");
    ASSERT_TRUE(r.ok) << r.text;
    const auto list = OrderedJson::parse(r.text);
    ASSERT_EQ(list.size(), 2u);
    std::vector<std::string> keys;
    // The customer's return was made first, so it is entry 1 of a list that runs newest first. If
    // both fall in the same second, the order rests on the id.
    for (const auto& [k, v] : list[1].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"cess_amount", "created_at", "customer_gstin", "customer_name",
                                              "customer_state_code", "id", "invoice_number", "is_interstate", "items",
                                              "reason", "return_number", "sale_id", "status", "subtotal",
                                              "tax_amount", "total", "user_name"}));
    // Newest first.
    EXPECT_EQ(list[0]["sale_id"], walk_in);
    // The key is present with a null value for a walk-in sale, not left out.
    EXPECT_TRUE(list[0]["customer_name"].is_null());
    EXPECT_TRUE(list[0]["customer_gstin"].is_null());
    // Each return carries its own lines only, though the list runs newest first.
    ASSERT_EQ(list[0]["items"].size(), 1u);
    EXPECT_EQ(list[0]["items"][0]["sale_item_id"], walk_lines[0]);
    EXPECT_EQ(list[1]["customer_name"], "Meera");
    EXPECT_EQ(list[1]["customer_gstin"], "29ABCDE1234F1Z5");
    EXPECT_EQ(list[1]["is_interstate"], false);
    EXPECT_EQ(list[1]["cess_amount"], 0);
    EXPECT_EQ(list[1]["user_name"], "Test cashier");
    EXPECT_EQ(list[1]["status"], "completed");
    ASSERT_EQ(list[1]["items"].size(), 2u);
    EXPECT_EQ(list[1]["items"][0]["quantity"], 1);
    EXPECT_EQ(list[1]["items"][1]["quantity"], 2);
    // The second line gives back 2 x 40 = 80, so each line's amount follows its own quantity.
    EXPECT_EQ(list[1]["items"][1]["line_total"], 80);
    // The vector is used again for the keys of a returned line, which must be sorted just like
    // those of the return around it.
    keys.clear();
    for (const auto& [k, v] : list[1]["items"][0].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"line_total", "product_id", "product_name", "quantity", "sale_item_id",
                                              "tax_amount", "unit_price"}));
}

}  // namespace
}  // namespace corvello::testing
