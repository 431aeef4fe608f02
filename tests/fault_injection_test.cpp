// Every engine call of every multi-row command made to fail in turn: a
// command that fails leaves the database exactly as it was, a command that
// absorbs the failure leaves what a clean run leaves, and the next call,
// without a failure, does what a clean run does.
#include "support.hpp"

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace corvello::testing {
namespace {

// Every row of every table (sqlite_sequence included), with storage classes.
std::map<std::string, std::string> dump(sqlite3* db) {
    std::map<std::string, std::string> out;
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    // The names are all read before any table is, because the same statement pointer is used again
    // below.
    sqlite3_finalize(s);
    for (const auto& t : tables) {
        std::string text;
        // A fixed row order makes two dumps comparable as plain text.
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\" ORDER BY rowid").c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // Read before sqlite3_column_text, which may convert the value and leave its type
                // undefined. With the type in front, the integer 3 gives "1:3|", the text '3'
                // gives "3:3|" and NULL gives "5:|", so a changed storage class shows as a
                // difference.
                const int type = sqlite3_column_type(s, c);
                text += std::to_string(type) + ":";
                if (type != SQLITE_NULL) text += reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                text += '|';
            }
            text += '\n';
        }
        sqlite3_finalize(s);
        // An empty table still gets its entry, with empty text, so a table that vanished differs
        // from one that lost its rows.
        out[t] = text;
    }
    return out;
}

// The same with the clock's readings and the salted password hashes
// blanked: a retry runs a moment later, with a new salt.
std::map<std::string, std::string> timeless(std::map<std::string, std::string> d) {
    // Matches only a full date and time; a date standing alone stays in the dump and is compared.
    static const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
    static const std::regex hash(R"(\$2[aby]\$\d\d\$[./A-Za-z0-9]{53})");
    // A document number carries its day: a run that crosses midnight numbers on the next one.
    static const std::regex numbered_day(R"(([A-Z]+-)\d{8}(-\d+))");
    // A bill held for a user who can no longer sign in is named with the minute.
    static const std::regex held_minute(R"('s bill, \d{2}:\d{2})");
    for (auto& [table, text] : d) {
        text = std::regex_replace(std::regex_replace(text, stamp, "<time>"), hash, "<hash>");
        // Only the day is blanked: PO-20260314-0002 becomes PO-<day>-0002, so a wrong sequence
        // number still shows.
        text = std::regex_replace(text, numbered_day, "$1<day>$2");
        text = std::regex_replace(text, held_minute, "'s bill, <minute>");
    }
    return d;
}

// Leaves out the tables a failed run may keep grown, and their counters.
std::map<std::string, std::string> without(std::map<std::string, std::string> d, const std::set<std::string>& tables) {
    for (const auto& t : tables) {
        d.erase(t);
        auto& seq = d["sqlite_sequence"];
        // A row of sqlite_sequence is dumped with the table's name first, for example
        // "3:suppliers|1:4|", so this text finds the row that holds the table's counter.
        const std::string line = "3:" + t + "|";
        // Erases from the name up to and including the newline, which leaves the other counters as
        // they were. A table without a counter yet has no such line, and nothing is erased.
        if (auto at = seq.find(line); at != std::string::npos) seq.erase(at, seq.find('\n', at) + 1 - at);
    }
    return d;
}

// The tables in which two dumps differ, with both contents.
std::string differences(const std::map<std::string, std::string>& got,
                        const std::map<std::string, std::string>& want) {
    std::string out;
    // Walks the expected tables only. That is enough for a message, since the callers decide by
    // comparing the whole maps.
    for (const auto& [table, text] : want) {
        auto it = got.find(table);
        const std::string other = it == got.end() ? "<missing>" : it->second;
        if (other != text) out += "\n  " + table + ": got\n" + other + "  expected\n" + text;
    }
    return out;
}

// Replaces the whole content of `to` with that of `from`. The fixture uses it in both directions:
// once to take the snapshot, then before each run to put it back.
void copy_database(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    ASSERT_NE(b, nullptr) << sqlite3_errmsg(to);
    // -1 copies all pages in a single step, so anything but SQLITE_DONE means the copy is not
    // complete.
    ASSERT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE) << sqlite3_errmsg(to);
    sqlite3_backup_finish(b);
}

// One call to be replayed with each of its engine calls failing. The tables in may_keep are left
// out only when a failed run is compared with the state before it; absorbed failures and retries
// are compared in full.
struct Case {
    std::string command;
    Json args;
    std::set<std::string> may_keep;  // tables a failed run may leave grown (by design)
};

class FaultInjectionTest : public DbTest {
protected:
    // Builds one database that gives every entry of cases() rows to work on, and keeps the ids
    // that their arguments need. The order matters: the sale names the administrator, the party,
    // the table and the products, and the counter bill repeats the sale's lines.
    void SetUp() override {
        DbTest::SetUp();
        admin = sign_in_as("admin");
        p1 = product("Basmati Rice", 100, true);
        p2 = product("Gift Wrap", 0, false);
        p3 = product("Toor Dal", 50, true);
        conn().execute("INSERT INTO categories (name) VALUES ('Grains')");
        category = conn().last_insert_rowid();
        conn().execute("UPDATE products SET category_id = ?1 WHERE id IN (?2, ?3)", category, p1, p3);
        // The type is 'both' because the same party is the customer of the sale and the supplier
        // of the purchases.
        conn().execute("INSERT INTO parties (name, mobile, gstin, type) VALUES ('Asha Traders', '98450', "
                       "'29ABCDE1234F1Z5', 'both')");
        party = conn().last_insert_rowid();
        conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES ('ravi', 'x', 'Ravi', "
                       "'cashier')");
        cashier = conn().last_insert_rowid();
        conn().execute("INSERT INTO tables_restaurant (name, status) VALUES ('T1', 'occupied')");
        table = conn().last_insert_rowid();

        sale = ok("sales_create", {{"data", sale_data()}})["id"].get<std::int64_t>();
        auto items = ok("sales_get_by_id", {{"id", sale}})["items"];
        // The first two lines are those of p1 and p2, in the order of sale_data; the sales return
        // case pairs these ids with those products.
        sale_item1 = items[0]["id"].get<std::int64_t>();
        sale_item2 = items[1]["id"].get<std::int64_t>();
        // Made without a supplier; the purchases_create case under test passes the party as one.
        purchase = ok("purchases_create", {{"data", purchase_data(std::nullopt)}}).get<std::int64_t>();
        order = ok("purchase_orders_create", {{"data", order_data(2)}}).get<std::int64_t>();
        // Earlier days' numbers: the command under test makes the first
        // number of today, so a lookup failure that is absorbed still gives
        // the right number and the command goes on writing.
        conn().execute("UPDATE sales SET invoice_number = 'INV-20240101-0001'");
        conn().execute("UPDATE purchases SET purchase_number = 'PO-20240101-0001'");
        conn().execute("UPDATE purchase_orders SET po_number = 'PO-20240101-0001'");
        // The id answered here also serves as the bill's revision: table_sale_data sends it as
        // table_revision, and the keep-for-table case as revision.
        held = ok("held_bills_create",
                  {{"data", {{"label", "T1"}, {"user_id", admin}, {"table_id", table}, {"items_json", "[]"}}}})
                   .get<std::int64_t>();
        // The administrator's counter bill holds the sale's lines; the cashier
        // keeps one too, and one bill is held.
        counter = ok("counter_bill_keep", {{"data", {{"revision", nullptr}, {"items_json", counter_text()}}}})
                      .get<std::int64_t>();
        // Written straight into the table, since the session is the administrator's. The
        // users_update case that deactivates the cashier runs with this bill in place.
        conn().execute("INSERT INTO held_bills (label, user_id, counter_user_id, items_json) "
                       "VALUES ('Counter', ?1, ?1, '{\"items\":[]}')",
                       cashier);
        parked = ok("held_bills_create", {{"data", {{"label", "Bill #4"}, {"user_id", admin}, {"items_json", "{}"}}}})
                     .get<std::int64_t>();
    }

    // Takes its lines from sale_data rather than listing them again, so the kept bill and the sale
    // that charges it cannot drift apart.
    std::string counter_text() const {
        Json items = Json::array();
        const Json sold = sale_data();
        for (const auto& l : sold["items"])
            items.push_back({{"product_id", l["product_id"]}, {"quantity", l["quantity"]},
                             {"unit_price", l["unit_price"]}, {"discount", 0}});
        return Json{{"items", items}}.dump();
    }
    // The same sale made from the counter: without a table, and with the id of the administrator's
    // counter bill as the revision it charges.
    Json counter_sale_data() const {
        Json d = sale_data();
        d.erase("table_id");
        d["counter_revision"] = counter;
        return d;
    }

    // Inserted directly at a price of 10, the unit price that line() uses. The id must be read
    // before anything else is inserted.
    std::int64_t product(const std::string& name, double stock, bool tracked) {
        conn().execute("INSERT INTO products (name, price, stock_quantity, track_inventory) VALUES (?1, 10, ?2, ?3)",
                       name, stock, tracked);
        return conn().last_insert_rowid();
    }
    static Json line(std::int64_t product_id, const std::string& name, double quantity) {
        return {{"product_id", product_id}, {"product_name", name}, {"quantity", quantity},
                {"unit_price", 10},         {"discount", 0},        {"line_total", quantity * 10}};
    }
    // The totals follow from the lines: 2, 1 and 3 units at 10 make 20 + 10 + 30 = 60, without
    // tax. A line changed here needs the totals changed with it.
    Json sale_data() const {
        return {{"user_id", admin},
                {"customer_id", party},
                {"table_id", table},
                {"subtotal", 60},
                {"tax_amount", 0},
                {"total", 60},
                {"payment_method", "cash"},
                {"items", Json::array({line(p1, "Basmati Rice", 2), line(p2, "Gift Wrap", 1),
                                       line(p3, "Toor Dal", 3)})}};
    }
    // The sale that charges the table's kept order.
    Json table_sale_data() const {
        Json d = sale_data();
        d["table_revision"] = held;
        return d;
    }
    // Tax is 5% of 7, so 0.35 a unit, and the line comes to 7.35 a unit.
    static Json purchase_line(std::int64_t product_id, const std::string& name, double quantity) {
        return {{"product_id", product_id}, {"product_name", name}, {"quantity", quantity}, {"unit_price", 7},
                {"gst_rate", 5},            {"tax_amount", 0.35 * quantity}, {"line_total", 7.35 * quantity}};
    }
    // Six and four units at 7 make 70, with 3.5 tax 73.5. Without a supplier the key is left out
    // altogether, not sent as null.
    Json purchase_data(std::optional<std::int64_t> supplier) const {
        Json d = {{"user_id", admin}, {"subtotal", 70}, {"tax_amount", 3.5}, {"total", 73.5},
                  {"items", Json::array({purchase_line(p1, "Basmati Rice", 6), purchase_line(p3, "Toor Dal", 4)})}};
        if (supplier) d["supplier_id"] = *supplier;
        return d;
    }
    // Alternates p1 and p3, with quantities 5, 6, 7 and so on, while the money amounts stay fixed.
    // What varies between uses is the number of lines: the fixture's order has 2, the create case
    // 3 and the update case 4, so the update has to write more lines than it finds.
    Json order_data(int lines) const {
        Json items = Json::array();
        for (int i = 0; i < lines; ++i)
            items.push_back({{"product_id", i % 2 ? p3 : p1}, {"product_name", i % 2 ? "Toor Dal" : "Basmati Rice"},
                             {"quantity", 5 + i}, {"unit_price", 7}, {"gst_rate", 5}, {"gst_amount", 1.75},
                             {"line_total", 36.75}});
        return {{"party_id", party}, {"user_id", admin}, {"subtotal", 70}, {"tax_amount", 3.5},
                {"total", 73.5},     {"status", "draft"}, {"items", items}};
    }

    // Needs the ids that SetUp stored. The cases do not build on each other, since exercise
    // restores the snapshot before every run: that is why the same order can be updated, converted
    // and deleted. A new entry must succeed and change something when run without a failure.
    std::vector<Case> cases() const {
        return {
            {"sales_create", {{"data", table_sale_data()}}, {}},
            {"sales_create", {{"data", counter_sale_data()}}, {}},
            {"counter_bill_keep",
             {{"data", {{"revision", counter}, {"items_json", "{\"items\":[]}"}, {"customer_id", party}}}},
             {}},
            {"held_bills_hold_counter", {{"data", {{"revision", counter}, {"label", "Admin 10:05"}}}}, {}},
            {"held_bills_resume", {{"data", {{"id", parked}, {"counter_revision", counter}}}}, {}},
            {"users_update", {{"id", cashier}, {"isActive", false}}, {}},
            {"sales_returns_create",
             {{"saleId", sale},
              {"userId", admin},
              {"reason", "damaged"},
              {"items", Json::array({{{"sale_item_id", sale_item1}, {"product_id", p1}, {"quantity", 1}},
                                     {{"sale_item_id", sale_item2}, {"product_id", p2}, {"quantity", 1}}})}},
             {}},
            {"held_bills_create",
             {{"data", {{"label", "Walk-in"}, {"user_id", admin}, {"items_json", "[{\"id\":1}]"}}}},
             {}},
            {"held_bills_delete", {{"id", held}}, {}},
            {"held_bills_keep_for_table",
             {{"data",
               {{"table_id", table}, {"label", "T1"}, {"user_id", admin}, {"items_json", "{\"items\":[1]}"},
                {"revision", held}}}},
             {}},
            {"purchases_create", {{"data", purchase_data(party)}}, {"suppliers"}},
            {"purchase_orders_create", {{"data", order_data(3)}}, {}},
            {"purchase_orders_update", {{"id", order}, {"data", order_data(4)}}, {}},
            {"purchase_orders_convert_to_purchase", {{"id", order}, {"userId", admin}}, {"suppliers"}},
            {"purchase_orders_delete", {{"id", order}}, {}},
            {"purchase_returns_create",
             {{"purchaseId", purchase},
              {"userId", admin},
              {"reason", "short shelf life"},
              {"items", Json::array({{{"product_id", p1}, {"product_name", "Basmati Rice"}, {"quantity", 2},
                                      {"unit_price", 7}, {"gst_rate", 5}},
                                     {{"product_id", p3}, {"product_name", "Toor Dal"}, {"quantity", 1},
                                      {"unit_price", 7}, {"gst_rate", 5}}})}},
             {}},
            {"inventory_adjust",
             {{"data", {{"product_id", p1}, {"adjustment_type", "damage"}, {"quantity_change", -3},
                        {"reason", "rats"}, {"user_id", admin}}}},
             {}},
            {"categories_delete", {{"id", category}}, {}},
            // The fixture's administrator keeps setup's account step closed:
            // the business settings alone.
            {"setup_provision",
             {{"business", {{"business_name", "Asha Stores"}, {"business_gstin", "29ABCDE1234F1Z5"}}},
              {"admin", nullptr}},
             {}},
            {"users_update",
             {{"id", cashier}, {"fullName", "Ravi Kumar"}, {"role", "manager"}, {"isActive", true}},
             {}},
            {"settings_set_multiple",
             {{"settings", {{"currency_symbol", "Rs"}, {"invoice_prefix", "A"}, {"receipt_footer", "Thanks"}}}},
             {}},
        };
    }

    // Puts the database back as it was when `snapshot` was taken.
    void restore(sqlite3* snapshot) {
        copy_database(snapshot, conn().handle());
        // The flag lives in the program's state, not in the database, so copying the snapshot back
        // does not clear it.
        state->poisoned = false;
    }

    // Runs one case for every engine call it makes, in one failure mode.
    void exercise(const Case& c, bool ends_transaction, sqlite3* snapshot) {
        SCOPED_TRACE(c.command + (ends_transaction ? " (failure ends the transaction)" : ""));
        restore(snapshot);
        // Kept with its times and hashes, because a failed run must leave even those untouched.
        // Only comparisons between two separate runs go through timeless.
        const auto before = dump(conn().handle());
        // The clean run is made unarmed. It yields both the expected outcome and the number of
        // engine calls, which bounds the loop below.
        db::fault::disarm();
        Reply clean = call(c.command, c.args);
        const std::int64_t calls = db::fault::calls();
        ASSERT_TRUE(clean.ok) << clean.text;
        const auto after = timeless(dump(conn().handle()));
        // If the clean run changed nothing, a run that did nothing at all would pass every
        // comparison below.
        ASSERT_NE(after, timeless(before)) << "the clean run changed nothing";

        int failed = 0;
        for (std::int64_t n = 1; n <= calls; ++n) {
            SCOPED_TRACE("failing engine call " + std::to_string(n) + " of " + std::to_string(calls));
            // Each round starts from the same rows, so the ids and revisions in the arguments
            // still fit and the run reaches the n-th call the way the clean one did.
            restore(snapshot);
            db::fault::arm(n, ends_transaction);
            Reply r = call(c.command, c.args);
            // Read before the hook is disarmed, and disarmed before the retry, which has to run
            // without a failure.
            const bool fired = db::fault::fired();
            db::fault::disarm();
            ASSERT_TRUE(fired) << "fewer engine calls than in the clean run";
            if (r.ok) {
                // The failure was absorbed: the outcome must be the clean one.
                const auto got = timeless(dump(conn().handle()));
                // Compared as a bool, so that the message holds only the tables that differ
                // instead of two whole dumps.
                EXPECT_TRUE(got == after) << "succeeded with a different outcome:" << differences(got, after);
                continue;
            }
            ++failed;
            const auto now = without(dump(conn().handle()), c.may_keep);
            // The allowed tables are taken out of both sides, together with their counters; every
            // other table must match to the letter.
            const auto expected = without(before, c.may_keep);
            EXPECT_TRUE(now == expected) << "failed with \"" << r.text << "\" but left rows behind:"
                                         << differences(now, expected);
            // An error that was reported and rolled back must not leave the state marked as
            // unusable.
            EXPECT_FALSE(state->poisoned);

            // Runs on what the failed call left, without a restore, so a transaction left open or
            // a row left behind would show here.
            Reply retry = call(c.command, c.args);
            ASSERT_TRUE(retry.ok) << "the next call failed: " << retry.text;
            const auto again = timeless(dump(conn().handle()));
            // Here may_keep does not apply: a supplier kept by the failed run must end up as the
            // one row a clean run makes, not as a second one.
            EXPECT_TRUE(again == after) << "the next call did not do what a clean run does:"
                                        << differences(again, after);
        }
        // Were every failure absorbed, the checks on rollback and retry would never have run.
        EXPECT_GT(failed, 0);
    }

    std::int64_t admin = 0, cashier = 0, p1 = 0, p2 = 0, p3 = 0, category = 0, party = 0, table = 0;
    std::int64_t sale = 0, sale_item1 = 0, sale_item2 = 0, purchase = 0, order = 0, held = 0;
    std::int64_t counter = 0, parked = 0;
};

TEST_F(FaultInjectionTest, EveryEngineCallOfEveryMultiRowCommandFailsCleanly) {
    sqlite3* snapshot = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &snapshot), SQLITE_OK);
    // Taken once, after SetUp; every run of every case goes back to this copy.
    copy_database(conn().handle(), snapshot);
    for (const auto& c : cases())
        for (bool ends_transaction : {false, true}) exercise(c, ends_transaction, snapshot);
    sqlite3_close(snapshot);
}

// The hook itself: the armed call fails once, earlier and later ones run.
TEST_F(FaultInjectionTest, TheArmedCallFailsAndNoOther) {
    // The first prepare is call 1 and passes, the second is call 2 and throws. The third runs
    // although the hook is still armed, and fired() stays true after it.
    db::fault::arm(2);
    EXPECT_NO_THROW(conn().prepare("SELECT 1"));
    EXPECT_THROW(conn().prepare("SELECT 1"), db::DbError);
    EXPECT_NO_THROW(conn().prepare("SELECT 1").step());
    EXPECT_TRUE(db::fault::fired());
    db::fault::disarm();
}

}  // namespace
}  // namespace corvello::testing
