// Two tills on one order: a table's kept order saved or charged only from the
// revision the till last read, and a held bill resumed by one till only.
#include "sales_support.hpp"

#include <latch>
#include <thread>
#include <vector>

namespace corvello::testing {
namespace {

// Each refusal is compared as a whole string, so a change of wording in the commands has to be
// made here as well.
constexpr const char* kChanged = "This table's order was changed at another till";
constexpr const char* kCharged = "This table's order was already charged at another till";
constexpr const char* kResumed = "This bill was already resumed at another till";

// The helpers build the arguments the tills send and read the kept rows straight from the table,
// so a test can set one till's stale view against what is stored.
class TableOrdersTest : public SalesTest {
protected:
    // Every row of held_bills, so a refused call can be shown to change nothing.
    std::string held_rows() {
        // Each row becomes id:table:items and the rows are joined with |, so a bill without a
        // table reads like 2:-:{"items":[]}. group_concat over no rows gives NULL, which the outer
        // coalesce turns into an empty string.
        return db::query_value<std::string>(conn(), "SELECT coalesce(group_concat(id || ':' || coalesce(table_id, '-') "
                                                    "|| ':' || items_json, '|'), '') FROM held_bills")
            .value_or("<none>");
    }
    // The revision is Json rather than an integer so that a case can send null. With no items the
    // items_json key is left out, which asks for the kept order to be removed.
    Json keep_args(std::int64_t table, Json revision, std::optional<std::string> items = "{\"items\":[2]}") {
        Json data = {{"table_id", table}, {"label", "T"}, {"user_id", user}, {"revision", revision}};
        if (items) data["items_json"] = *items;
        return {{"data", data}};
    }
    // Without a revision the table_revision key is absent, not null: the sale names the table but
    // no order.
    Json table_sale(std::int64_t product, std::int64_t table, std::optional<std::int64_t> revision) {
        Json data = sale({line(product, "Rice", 1, 10)}, 10);
        data["table_id"] = table;
        if (revision) data["table_revision"] = *revision;
        return data;
    }
    // No table_id is sent, which is what sets a held bill apart from a table's order; held_rows
    // shows it with a dash.
    std::int64_t held_bill(const std::string& label) {
        return ok("held_bills_create", {{"data", {{"label", label}, {"user_id", user}, {"items_json", "{\"items\":[]}"},
                                                  {"discount_amount", 5}, {"discount_type", "flat"}}}})
            .get<std::int64_t>();
    }
};

// By the time the cases run, T1 is kept at `second`, T2 at `other` and T3 has no order.
TEST_F(TableOrdersTest, KeepIsMadeOnlyFromTheRevisionKeptNow) {
    const auto t1 = table("T1", "occupied");
    const auto t2 = table("T2", "occupied");
    const auto first = keep(t1);
    const auto second = keep(t1, first);
    EXPECT_GT(second, first);
    const auto other = keep(t2);

    struct Case {
        const char* what;
        Json args;
    };
    // The list is built before the loop, so T3 is created here and the `before` text of each case
    // already reflects the final setup. `first` was valid once, `other` is valid for another table
    // only.
    const std::vector<Case> cases = {
        {"an older revision", keep_args(t1, first)},
        {"an older revision removing the order", keep_args(t1, first, std::nullopt)},
        {"null while an order is kept", keep_args(t1, nullptr)},
        {"another table's revision", keep_args(t1, other)},
        {"a revision where none is kept", keep_args(table("T3", "vacant"), second)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again for each case, so a refusal that changed a row is reported under its own
        // case.
        const std::string before = held_rows();
        EXPECT_EQ(err("held_bills_keep_for_table", c.args), kChanged);
        EXPECT_EQ(held_rows(), before);
    }

    // Removing from the current revision answers null, and the next keep starts from none.
    EXPECT_TRUE(ok("held_bills_keep_for_table", keep_args(t1, second, std::nullopt)).is_null());
    EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE table_id = ?1", t1), 0);
    // Revisions go on rising after a removal, so a till still holding `second` cannot match the
    // new order by chance.
    EXPECT_GT(keep(t1), second);
}

// A refused charge leaves every record as it was: no sale, no line, no
// stock taken, no invoice number used, and the kept order where it was.
TEST_F(TableOrdersTest, ChargeTakesTheOrderItNamesAndNoOther) {
    // Stock starts at 10: the first charge leaves 9, the refused ones must leave it there, and the
    // last charge leaves 8.
    const auto rice = product("Rice", 10);
    const auto t = table("T1", "occupied");
    const auto r1 = keep(t, std::nullopt, order_of(rice, 1, 10));
    create(table_sale(rice, t, r1));
    EXPECT_EQ(count("held_bills"), 0);
    EXPECT_EQ(value<std::string>("SELECT status FROM tables_restaurant WHERE id = ?1", t), "vacant");

    // Takes every figure first, makes the call, then compares. The stock is a fixed 9 because the
    // helper is used only between the two charges that succeed.
    auto refused = [&](const Json& data, const char* message) {
        const auto sales = count("sales");
        const auto lines = count("sale_items");
        const auto moves = count("inventory_movements");
        // Asking for the next invoice number twice must give the same answer, so the question
        // itself may not use a number up.
        const std::string next = ok("sales_get_next_invoice");
        const std::string held = held_rows();
        EXPECT_EQ(err("sales_create", {{"data", data}}), message);
        EXPECT_EQ(count("sales"), sales);
        EXPECT_EQ(count("sale_items"), lines);
        EXPECT_EQ(count("inventory_movements"), moves);
        EXPECT_EQ(ok("sales_get_next_invoice"), next);
        EXPECT_EQ(held_rows(), held);
        EXPECT_EQ(stock(rice), 9);
    };
    {
        SCOPED_TRACE("the same order charged again");
        // The first charge removed the order, so nothing is kept for the table. That gives the
        // "already charged" answer; while a newer order is kept the answer is "changed".
        refused(table_sale(rice, t, r1), kCharged);
    }
    const auto r2 = keep(t, std::nullopt, order_of(rice, 1, 10));
    // Keeping the same items again still makes r2 stale: the revision counts, not the content.
    const auto r3 = keep(t, r2, order_of(rice, 1, 10));
    {
        SCOPED_TRACE("an order changed since it was read");
        refused(table_sale(rice, t, r2), kChanged);
    }
    {
        SCOPED_TRACE("a kept order charged without naming it");
        refused(table_sale(rice, t, std::nullopt), kChanged);
    }
    // The refusals left r3 in place, so the till that read it last can still charge.
    create(table_sale(rice, t, r3));
    EXPECT_EQ(count("sales"), 2);
    EXPECT_EQ(stock(rice), 8);
    EXPECT_EQ(count("held_bills"), 0);
}

TEST_F(TableOrdersTest, HeldBillIsTakenOnce) {
    const auto t = table("T1", "occupied");
    const auto id = held_bill("Bill #1");
    const auto other = held_bill("Bill #2");
    const auto order = keep(t);
    // Copied from the list before the take, because the bill is gone afterwards. The take must
    // return the same record the list showed.
    Json listed;
    for (const auto& bill : ok("held_bills_get_all"))
        if (bill["id"] == id) listed = bill;

    EXPECT_EQ(ok("held_bills_take", {{"id", id}}), listed);
    EXPECT_EQ(err("held_bills_take", {{"id", id}}), kResumed);
    // An id that never existed gets the same answer as a bill already taken.
    EXPECT_EQ(err("held_bills_take", {{"id", 98765}}), kResumed);
    EXPECT_EQ(err("held_bills_take", {{"id", order}}), "This bill is a table's order: open the table to charge it");
    // Only the first bill is gone. The other bill and the table's order keep their items, and the
    // refused take of the order did not detach it from its table.
    EXPECT_EQ(held_rows(), std::to_string(other) + ":-:{\"items\":[]}|" + std::to_string(order) + ":" +
                               std::to_string(t) + ":{\"items\":[]}");
    sign_out();
    // This bill still exists, so the refusal comes from the missing session alone.
    EXPECT_EQ(err("held_bills_take", {{"id", other}}), "Not signed in");
}

// Two cashiers' tills charge one table's order and resume one held bill at
// the same moment, round after round: one wins each, the other is told why.
TEST_F(TableOrdersTest, TwoTillsRacingGetOneWinnerEachRound) {
    // Stock is 400 and one is sold per round, so 200 must remain. A round charged twice would take
    // one more and show in the final count.
    constexpr int kRounds = 200;
    const auto rice = product("Rice", kRounds * 2);
    const auto t = table("T1", "occupied");
    const auto asha = sign_in_as("cashier", "asha");
    // Signing in the next cashier overwrites session_token, so the token is copied out here.
    const std::string asha_token = *session_token;
    const auto ravi = sign_in_as("cashier", "ravi");
    const std::string ravi_token = *session_token;

    // Each thread writes only to its own Till, and the replies are read after both joins, so they
    // need no lock.
    struct Till {
        std::int64_t user;
        std::string token;
        Reply charged, taken;
    };
    std::vector<std::string> faults;
    for (int round = 0; round < kRounds; ++round) {
        // The fixture's own calls carry ravi's token, the last one set, so the user id they send
        // is his too.
        user = ravi;
        const auto revision = keep(t, std::nullopt, order_of(rice, 1, 10));
        const auto bill = held_bill("Bill");
        Till tills[] = {{asha, asha_token, {}, {}}, {ravi, ravi_token, {}, {}}};
        std::latch start(2);
        // Calls the dispatcher directly with the till's own token, since call() would use the one
        // session_token shared by the fixture. The latch holds each thread until both have built
        // their arguments, so the two charges start together.
        auto run = [&](Till& till) {
            Json data = table_sale(rice, t, revision);
            data["user_id"] = till.user;
            start.arrive_and_wait();
            till.charged = handle_command(*state, "sales_create", CallArgs{{{"data", data}}, false, till.token});
            till.taken = handle_command(*state, "held_bills_take", CallArgs{{{"id", bill}}, false, till.token});
        };
        // std::thread copies its arguments, so std::ref is needed for the replies to land in
        // `tills`.
        std::thread a(run, std::ref(tills[0]));
        std::thread b(run, std::ref(tills[1]));
        a.join();
        b.join();

        // Picks the second till when the first one won, else the first. If both won or both lost
        // the pick means nothing, but the equality test below reports that round anyway.
        const Reply& charge_lost = tills[0].charged.ok ? tills[1].charged : tills[0].charged;
        const Reply& take_lost = tills[0].taken.ok ? tills[1].taken : tills[0].taken;
        if (tills[0].charged.ok == tills[1].charged.ok || charge_lost.text != kCharged)
            faults.push_back(fmt::format("round {}: charges {} / {}", round, tills[0].charged.text,
                                         tills[1].charged.text));
        if (tills[0].taken.ok == tills[1].taken.ok || take_lost.text != kResumed)
            faults.push_back(fmt::format("round {}: takes {} / {}", round, tills[0].taken.text, tills[1].taken.text));
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
    EXPECT_EQ(count("sales"), kRounds);
    EXPECT_EQ(count("sale_items"), kRounds);
    EXPECT_EQ(stock(rice), kRounds);
    EXPECT_EQ(count("held_bills"), 0);
    // A subquery stands in for the table name. As many distinct numbers as sales means no two
    // sales share an invoice number.
    EXPECT_EQ(count("(SELECT DISTINCT invoice_number FROM sales)"), kRounds);
}

}  // namespace
}  // namespace corvello::testing
