// Recording a sale and its invoice number.
#include "sales_support.hpp"

#include <algorithm>
#include <vector>

namespace corvello::testing {
namespace {

// Drives the `sales_create` and `sales_get_next_invoice` commands as a signed-in cashier, then
// reads the tables directly to see what was stored. Products, tables and parties are first
// inserted with plain SQL; the sale goes through the command with a payload built by `sale` and
// `line`; the checks then use `stock`, `count` and `value`. Many expectations are absolute, such
// as zero sales after a refusal or a first number ending in 0001, so the tests need a database
// that starts without sales. Numbering depends on the newest stored row, so the order of inserts
// within a test matters.
TEST_F(SalesTest, SaleStoresLinesMovesTrackedStockAndLogsEveryLine) {
    const auto rice = product("Rice", 10);
    // Created with tracking off, so its stock must stay at 5 although two are sold.
    const auto bag = product("Carry bag", 5, false);
    Json taxless = line(bag, "Carry bag", 2, 50);
    // With no taxable amount in the payload the stored one has to be derived: 2 × 50 less the
    // discount of 5 gives 95.
    taxless["discount"] = 5;  // no taxable_amount, no gst_rate

    // Asked before the sale on purpose: asking reserves nothing, so the sale made next must
    // receive this same number.
    const std::string expected = ok("sales_get_next_invoice").get<std::string>();
    Json created = create(sale({line(rice, "Rice", 3, 40), taxless}, 215));
    const auto id = created.at("id").get<std::int64_t>();
    EXPECT_EQ(created.at("invoice_number"), expected);
    EXPECT_EQ(expected, "INV-" + local_day() + "-0001");

    // The tracked product drops from 10 to 7 while the untracked one keeps its 5.
    EXPECT_EQ(stock(rice), 7);
    EXPECT_EQ(stock(bag), 5);
    auto st = conn().prepare(
        "SELECT product_id, type, quantity_change, reference_id, user_id, reason FROM inventory_movements ORDER BY id");
    // The last element is whether `reason` is NULL, not its text.
    std::vector<std::tuple<std::int64_t, std::string, double, std::int64_t, std::int64_t, bool>> rows;
    while (st.step())
        rows.emplace_back(st.get<std::int64_t>(0), st.get<std::string>(1), st.get<double>(2), st.get<std::int64_t>(3),
                          st.get<std::int64_t>(4), st.is_null(5));
    using Row = std::tuple<std::int64_t, std::string, double, std::int64_t, std::int64_t, bool>;
    // The untracked bag has a movement of -2 as well: tracking decides whether stock changes, not
    // whether the movement is logged. Rows are read by id, so they must follow the order of the
    // sale's lines.
    EXPECT_EQ(rows, (std::vector<Row>{{rice, "sale", -3, id, user, true}, {bag, "sale", -2, id, user, true}}));

    EXPECT_EQ(value<double>("SELECT taxable_amount FROM sale_items WHERE product_id = ?1", bag), 95);
    EXPECT_EQ(value<double>("SELECT gst_rate FROM sale_items WHERE product_id = ?1", bag), 0);
    EXPECT_EQ(value<double>("SELECT taxable_amount FROM sale_items WHERE product_id = ?1", rice), 120);
    // Joining the columns into one text also shows their storage type: SQLite writes the integer
    // flag as 0 and the real discount as 0.0.
    EXPECT_EQ(value<std::string>("SELECT order_type || '/' || status || '/' || payment_status || '/' || "
                                 "is_interstate || '/' || discount_amount FROM sales WHERE id = ?1",
                                 id),
              "standard/completed/completed/0/0.0");
}

// A weighed line is stored, taken from stock and read back with its fraction.
TEST_F(SalesTest, WeighedQuantityKeepsItsFraction) {
    // Selling 2.5 from 10 must leave 7.5; whole-number handling anywhere on the way would show up
    // here as 7 or 8.
    const auto rice = product("Rice", 10);
    const auto id = create(sale({line(rice, "Rice", 2.5, 40)}, 100)).at("id").get<std::int64_t>();
    EXPECT_DOUBLE_EQ(stock(rice), 7.5);
    EXPECT_DOUBLE_EQ(value<double>("SELECT quantity_change FROM inventory_movements WHERE reference_id = ?1", id), -2.5);
    const Json detail = ok("sales_get_by_id", {{"id", id}});
    EXPECT_DOUBLE_EQ(detail.at("items").at(0).at("quantity").get<double>(), 2.5);
    // No taxable amount was sent, so this is derived from the fractional quantity: 2.5 × 40 = 100.
    EXPECT_DOUBLE_EQ(detail.at("items").at(0).at("taxable_amount").get<double>(), 100);
}

// Every failure leaves nothing of the sale behind, and its number is free
// for the next one.
TEST_F(SalesTest, RefusedSaleLeavesNothingAndItsNumberIsReused) {
    const auto rice = product("Rice", 10);
    const auto customer = party("Meera");
    const auto t = table("T1", "occupied");

    // `error_start` is compared as a prefix, which leaves room for detail after the constraint
    // message.
    struct Case {
        const char* what;
        Json data;
        std::string error_start;
    };
    // The first line is valid and the second is not, so whatever was done for the rice has to be
    // undone. The party and the table are added so that a leftover customer row or a freed table
    // would be noticed too.
    Json unknown_product = sale({line(rice, "Rice", 1, 10), line(9999, "Ghost", 1, 10)});
    unknown_product["customer_id"] = customer;
    unknown_product["table_id"] = t;
    Json bad_payment = sale({line(rice, "Rice", 1, 10)});
    bad_payment["payment_method"] = "cheque";
    Json bad_table = sale({line(rice, "Rice", 1, 10)});
    bad_table["table_id"] = 777;
    Json bad_status = sale({line(rice, "Rice", 1, 10)});
    bad_status["status"] = "done";
    Json other_user = sale({line(rice, "Rice", 1, 10)});
    // Differs from the signed-in cashier's id. The expected error is the permission one, not a
    // foreign key failure.
    other_user["user_id"] = user + 1;
    Json missing_total = sale({line(rice, "Rice", 1, 10)});
    // Indexing by 0 works because `list` wraps a single line into an array.
    missing_total["items"][0].erase("line_total");
    const std::vector<Case> cases = {
        {"unknown product on the second line", unknown_product, "FOREIGN KEY constraint failed"},
        {"payment method outside the four", bad_payment, "CHECK constraint failed"},
        {"unknown table", bad_table, "FOREIGN KEY constraint failed"},
        {"status outside the list", bad_status, "CHECK constraint failed"},
        {"another user's sale", other_user, "Not allowed"},
        {"a line without line_total", missing_total,
         "invalid args `data` for command `sales_create`: missing field `line_total`"},
    };
    // Read before any failure and compared after all of them, which shows that no refused sale
    // used up a number.
    const std::string next = ok("sales_get_next_invoice").get<std::string>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string e = err("sales_create", {{"data", c.data}});
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(e.rfind(c.error_start, 0), 0u) << e;
        EXPECT_EQ(count("sales"), 0);
        EXPECT_EQ(count("sale_items"), 0);
        EXPECT_EQ(count("inventory_movements"), 0);
        // The party lives in `parties`; a row in `customers` would have to come from the refused
        // sale.
        EXPECT_EQ(count("customers"), 0);
        EXPECT_EQ(stock(rice), 10);
        EXPECT_EQ(value<std::string>("SELECT status FROM tables_restaurant WHERE id = ?1", t), "occupied");
    }
    EXPECT_EQ(create(sale({line(rice, "Rice", 1, 10)})).at("invoice_number"), next);
}

// A table sale frees its table whatever the sale's status: its order went
// with the sale.
TEST_F(SalesTest, TableSaleFreesTheTableWhateverItsStatus) {
    const auto rice = product("Rice", 10);
    // An empty `status` leaves the key out of the payload altogether, which is different from
    // sending null.
    struct Case {
        const char* what;
        std::optional<std::string> status;
        std::string before;
    };
    const std::vector<Case> cases = {
        {"no status frees even a reserved table", std::nullopt, "reserved"},
        {"completed frees it", "completed", "occupied"},
        {"held frees it", "held", "occupied"},
        {"pending frees it", "pending", "reserved"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a table of its own, so it starts from the status in `before` and not from
        // the vacant one left by the previous case.
        const auto t = table("T" + std::to_string(++n), c.before);
        Json data = sale({line(rice, "Rice", 1, 10)});
        data["table_id"] = t;
        if (c.status) data["status"] = *c.status;
        create(data);
        EXPECT_EQ(value<std::string>("SELECT status FROM tables_restaurant WHERE id = ?1", t), "vacant");
    }
}

TEST_F(SalesTest, PayingATableRemovesOnlyItsKeptBill) {
    const auto rice = product("Rice", 10);
    const auto t1 = table("T1", "occupied");
    const auto t2 = table("T2", "occupied");
    // The first keep passes no revision, as nothing was kept for the table yet. The revision it
    // answers is what the sale later sends as `table_revision`.
    const auto r1 = keep(t1, std::nullopt, order_of(rice, 1, 10));
    const auto r2 = keep(t2, std::nullopt, order_of(rice, 1, 10));
    // This bill belongs to no table, so neither of the two sales below may remove it.
    conn().execute("INSERT INTO held_bills (label, user_id, items_json) VALUES ('Bill #1', ?1, '{}')", user);

    Json paid = sale({line(rice, "Rice", 1, 10)});
    paid["table_id"] = t1;
    paid["table_revision"] = r1;
    create(paid);
    EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE table_id = ?1", t1), 0);
    // The second table's order must outlive payment of the first one.
    EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE table_id = ?1", t2), 1);

    // Not paid yet, but charged all the same: the order goes with the sale.
    Json held = sale({line(rice, "Rice", 1, 10)});
    held["table_id"] = t2;
    held["table_revision"] = r2;
    held["status"] = "held";
    create(held);
    EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE table_id = ?1", t2), 0);
    // `count` pastes its argument after FROM, so a WHERE clause can travel with the table name.
    EXPECT_EQ(count("held_bills WHERE table_id IS NULL"), 1);
}

TEST_F(SalesTest, PartyResolvesToACustomerRowWhoseTotalRises) {
    const auto rice = product("Rice", 10);
    const auto meera = party("Meera", "29ABCDE1234F1Z5");

    // The total of 250 differs from the line's 10, so the customer's rise can be traced to the
    // sale's total and not to its lines.
    Json data = sale({line(rice, "Rice", 1, 10)}, 250);
    data["customer_id"] = meera;
    const auto first = create(data).at("id").get<std::int64_t>();
    // The sale points at a row of `customers`, whose id need not equal the party id that was sent.
    const auto customer = value<std::int64_t>("SELECT customer_id FROM sales WHERE id = ?1", first);
    EXPECT_EQ(value<std::string>("SELECT name || '/' || gstin FROM customers WHERE id = ?1", customer),
              "Meera/29ABCDE1234F1Z5");
    // Only the total changes; the subtotal stays at 250. The customer must end at 250 + 50.5 =
    // 300.5.
    data["total"] = 50.5;
    create(data);
    // The second sale has to find the customer row made by the first instead of adding another.
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(value<double>("SELECT total_purchases FROM customers WHERE id = ?1", customer), 300.5);
    // The ledger's own totals are not the sale's to change.
    EXPECT_EQ(value<double>("SELECT total_purchases + total_sales FROM parties WHERE id = ?1", meera), 0);

    data["customer_id"] = 4242;  // no such party: a walk-in sale
    const auto walk_in = create(data).at("id").get<std::int64_t>();
    // An unknown party is stored as NULL and does not fail the sale, unlike an unknown table.
    EXPECT_EQ(value<std::int64_t>("SELECT customer_id IS NULL FROM sales WHERE id = ?1", walk_in), 1);
    EXPECT_EQ(value<double>("SELECT total_purchases FROM customers WHERE id = ?1", customer), 300.5);
}

TEST_F(SalesTest, InvoiceNumbersFollowTheNewestRowOfTheLocalDay) {
    const auto rice = product("Rice", 100);
    const std::string base = "INV-" + local_day() + "-";
    // Taken so that the check after the two requests can show that asking for a number writes no
    // sale.
    const auto before = count("sales");
    EXPECT_EQ(ok("sales_get_next_invoice").get<std::string>(), base + "0001");
    EXPECT_EQ(ok("sales_get_next_invoice", {{"ignored", 1}}).get<std::string>(), base + "0001");
    EXPECT_EQ(count("sales"), before);

    stored_sale("INV-20000101-0042");  // another day counts nothing
    EXPECT_EQ(create(sale({line(rice, "Rice", 1, 1)})).at("invoice_number"), base + "0001");
    // Follows the 0001 just recorded; the row of the other day between them has no influence.
    EXPECT_EQ(create(sale({line(rice, "Rice", 1, 1)})).at("invoice_number"), base + "0002");

    stored_sale(base + "0010");
    stored_sale(base + "0007");  // newest by id wins over the higher sequence
    // The last insert is 0007, so the next number is 0008 even though 0010 exists.
    EXPECT_EQ(create(sale({line(rice, "Rice", 1, 1)})).at("invoice_number"), base + "0008");

    stored_sale(base + "9999");
    // Four digits are a minimum width: after 9999 the number grows to five digits and neither
    // wraps nor gets cut.
    EXPECT_EQ(ok("sales_get_next_invoice").get<std::string>(), base + "10000");
    EXPECT_EQ(create(sale({line(rice, "Rice", 1, 1)})).at("invoice_number"), base + "10000");
    // Continuing from 10000 shows that the whole sequence is read back, not just four digits of
    // it.
    EXPECT_EQ(create(sale({line(rice, "Rice", 1, 1)})).at("invoice_number"), base + "10001");
}

// The number carries the local day while created_at stays UTC. The zone is
// chosen so that the two days differ at any hour the test runs.
TEST_F(SalesTest, InvoiceDayIsTheLocalDayNotTheUtcDay) {
    const auto rice = product("Rice", 10);
    std::tm utc{};
    const std::time_t now = std::time(nullptr);
    gmtime_r(&now, &utc);
    // POSIX zone strings count hours west of UTC, so the first is UTC-12 and the second UTC+14. At
    // 11:59 UTC the first gives 23:59 of the previous day; at 12:00 UTC the second gives 02:00 of
    // the next.
    ScopedTz tz(utc.tm_hour < 12 ? "<-12>12" : "<+14>-14");

    char utc_day[16];
    std::strftime(utc_day, sizeof utc_day, "%Y%m%d", &utc);
    // Guards the premise: were both days the same, the checks below would prove nothing.
    ASSERT_NE(local_day(now), utc_day);
    stored_sale(std::string("INV-") + utc_day + "-0005");  // the UTC day's sequence does not carry over

    const auto created = create(sale({line(rice, "Rice", 1, 1)}));
    const std::string number = created.at("invoice_number");
    EXPECT_EQ(number, "INV-" + local_day() + "-0001");
    // Turns the stored date from 2024-05-01 form into 20240501 form, so that it compares directly
    // with `utc_day`.
    const std::string created_at = value<std::string>("SELECT replace(substr(created_at, 1, 10), '-', '') FROM sales "
                                                      "WHERE id = ?1",
                                                      created.at("id").get<std::int64_t>());
    EXPECT_EQ(created_at, utc_day);
}

// A sale carrying an amount beyond what a shop holds is refused before
// anything of it is written; so is one with a tax no return could refund.
TEST_F(SalesTest, OutOfRangeAmountsAreRefused) {
    const auto rice = product("Rice", 5);
    // The helper multiplies quantity by price, which overflows to infinity here. The line total is
    // then set to 1, so the quantity and price are what is out of range.
    Json huge = line(rice, "Rice", 1e308, 1e308);
    huge["line_total"] = 1;
    Json taxed = sale({line(rice, "Rice", 1, 10)});
    taxed["tax_amount"] = 1e308;
    // The oversized value sits in turn in a second line's quantity and price, in the sale's
    // totals, and in the tax.
    for (const Json& data : {sale({line(rice, "Rice", 1, 10), huge}), sale({line(rice, "Rice", 1, 10)}, 1e308), taxed}) {
        EXPECT_EQ(err("sales_create", {{"data", data}}), "Amount out of range");
        EXPECT_EQ(count("sales"), 0);
        EXPECT_EQ(count("sale_items"), 0);
        EXPECT_EQ(stock(rice), 5);
    }
}

// A discount takes off at most the bill: its subtotal plus tax, with half a
// paisa for the till's rounding.
TEST_F(SalesTest, DiscountIsBoundByTheBill) {
    const auto rice = product("Rice", 100);
    struct Case {
        const char* what;
        double price, subtotal, tax, discount;
        const char* refusal;  // null: taken
    };
    constexpr const char* kAbove = "Discount cannot exceed the bill";
    // With a bill of 100 + 18 = 118 the limit is 118.005, so 118.004 is taken and 118.01 is
    // refused.
    const std::vector<Case> cases = {
        {"equal to an untaxed bill", 100, 100, 0, 100, nullptr},
        {"a paisa above an untaxed bill", 100, 100, 0, 100.01, kAbove},
        {"100% of a taxed bill's subtotal", 100, 100, 18, 100, nullptr},
        {"the whole of a taxed bill", 100, 100, 18, 118, nullptr},
        {"within half a paisa of it", 100, 100, 18, 118.004, nullptr},
        {"a paisa above a taxed bill", 100, 100, 18, 118.01, kAbove},
        {"a negative discount", 100, 100, 0, -1, "Discount cannot be negative"},
    };
    double sold = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json data = sale({line(rice, "Rice", 1, c.price)});
        data["subtotal"] = c.subtotal;
        data["tax_amount"] = c.tax;
        data["discount_amount"] = c.discount;
        // Held at zero because a discount slightly above the bill, such as 100.01 on 100, would
        // otherwise send a negative total and blur which rule refused the sale.
        data["total"] = std::max(0.0, c.subtotal + c.tax - c.discount);
        const auto sales = count("sales");
        if (c.refusal) {
            EXPECT_EQ(err("sales_create", {{"data", data}}), c.refusal);
            EXPECT_EQ(count("sales"), sales);
        } else {
            create(data);
            EXPECT_EQ(count("sales"), sales + 1);
            ++sold;
        }
        // Each accepted case sells one unit, so a refused case must leave the figure where the
        // previous case put it.
        EXPECT_EQ(stock(rice), 100 - sold);
    }
    // A held bill is no sale: its discount is kept as the till sent it.
    ok("held_bills_create",
       {{"data", {{"label", "B"}, {"user_id", user}, {"items_json", "{}"}, {"discount_amount", 500}}}});
}

TEST_F(SalesTest, SignedOutCallerIsRefused) {
    const auto rice = product("Rice", 10);
    sign_out();
    // The payload still names a valid user; what is missing is the session, and that is what
    // decides.
    EXPECT_EQ(err("sales_create", {{"data", sale({line(rice, "Rice", 1, 1)})}}), "Not signed in");
    EXPECT_EQ(err("sales_get_next_invoice"), "Not signed in");
    EXPECT_EQ(count("sales"), 0);
}

}  // namespace
}  // namespace corvello::testing
