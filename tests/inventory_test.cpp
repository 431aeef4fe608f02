// Stock levels, manual adjustments, the stock log and the shared stock routine.
#include "commands/stock.hpp"
#include "support.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace corvello::testing {
namespace {

// Runs the inventory commands as a signed-in user, asha, and reads stock and log back with plain
// SQL, so a wrong answer from a command cannot hide a wrong row. The tests further down that need
// log rows or the bare stock routine build on the same helpers.
class InventoryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        user = add_user("asha", "Asha Rao");
        // Signs in as the user whose id the adjustments carry; an adjustment in another user's
        // name is refused.
        sign_in_as("admin", "asha");
    }
    std::int64_t add_user(const std::string& username, const std::string& full_name) {
        conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, 'x', ?2, 'admin')",
                       username, full_name);
        return conn().last_insert_rowid();
    }
    // Fills in a price where the test does not care about one; `data` is a copy, so the caller's
    // object stays as it was. If the command fails, the answer is 0 instead of an exception from
    // get.
    std::int64_t product(Json data) {
        if (!data.contains("price")) data["price"] = 10;
        Json id = ok("products_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : 0;
    }
    Json adjustment(std::int64_t product_id, double change, const std::string& type = "adjustment") {
        return {{"product_id", product_id}, {"adjustment_type", type}, {"quantity_change", change}, {"user_id", user}};
    }
    double stock(std::int64_t id) {
        // A product that does not exist reads as -999, a figure no test expects, so a wrong id
        // fails the comparison instead of passing for an empty stock.
        return db::query_value<double>(conn(), "SELECT stock_quantity FROM products WHERE id = ?1", id).value_or(-999);
    }
    std::int64_t log_rows() {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM inventory_movements").value_or(-1);
    }
    // A log row with a chosen time, as a document writer would leave it.
    void log(std::int64_t product_id, const std::string& type, double change, const std::string& created_at,
             std::optional<std::int64_t> user_id = std::nullopt) {
        conn().execute(
            "INSERT INTO inventory_movements (product_id, type, quantity_change, user_id, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5)",
            product_id, type, change, user_id.value_or(user), created_at);
    }
    static std::vector<std::string> names(const Json& list) {
        std::vector<std::string> out;
        for (const auto& row : list) out.push_back(row.at("name").get<std::string>());
        return out;
    }
    // The log rows of a fixture have different changes, so this list shows both which rows came
    // back and in what order.
    static std::vector<double> changes(const Json& list) {
        std::vector<double> out;
        for (const auto& row : list) out.push_back(row.at("quantity_change").get<double>());
        return out;
    }

    std::int64_t user = 0;
};

using Names = std::vector<std::string>;
using Changes = std::vector<double>;

TEST_F(InventoryTest, AdjustAddsTheSignedChangeAndLogsIt) {
    auto rice = product({{"name", "Rice"}, {"unit", "kg"}, {"stock_quantity", 3}});
    auto loose = product({{"name", "Loose"}, {"track_inventory", false}});
    auto gone = product({{"name", "Gone"}, {"stock_quantity", 1}});
    // The row stays in the table after this, which is why its stock can still be adjusted and read
    // below.
    ok("products_delete", {{"id", gone}});

    struct Case {
        const char* what;
        Json data;
        std::int64_t product;
        double expected_stock;
    };
    // The cases share the products and run in order: rice goes 3 - 5 = -2, then -2 + 2.5 = 0.5,
    // and then stays at 0.5. Moving a case changes the figures expected after it.
    const std::vector<Case> cases = {
        {"below zero is accepted", adjustment(rice, -5), rice, -2},
        {"fractions", adjustment(rice, 2.5, "purchase"), rice, 0.5},
        {"zero writes a row and keeps the figure", adjustment(rice, 0), rice, 0.5},
        {"untracked products change too", adjustment(loose, 4, "return"), loose, 4},
        {"deleted products change too", adjustment(gone, -1, "damage"), gone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ok("inventory_adjust", {{"data", c.data}}), Json());
        EXPECT_DOUBLE_EQ(stock(c.product), c.expected_stock);
    }
    // One row for each case, the change of zero included. The opening stock of Rice and Gone adds
    // none, so creating a product with stock is not logged.
    EXPECT_EQ(log_rows(), 5);

    // Three of the five changes were made to rice; the filter leaves out those of the other two
    // products.
    Json rows = ok("inventory_get_movements", {{"productId", rice}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["product_name"], "Rice");
    EXPECT_EQ(rows[0]["user_name"], "Asha Rao");
    EXPECT_EQ(rows[0]["user_id"], user);
    EXPECT_EQ(rows[0]["reason"], nullptr);
    // No reference for a manual change.
    EXPECT_EQ(db::query_value<std::int64_t>(
                  conn(), "SELECT COUNT(*) FROM inventory_movements WHERE reference_id IS NOT NULL"),
              0);
}

TEST_F(InventoryTest, AdjustStoresTheReasonAsSent) {
    auto id = product({{"name", "Oil"}});
    // The same object goes through all four calls, changed a little each time: an empty text stays
    // empty, while null and a missing key are both stored as NULL. An unknown key is ignored, not
    // refused.
    Json data = adjustment(id, 1);
    data["reason"] = "";
    ok("inventory_adjust", {{"data", data}});
    data["reason"] = nullptr;
    ok("inventory_adjust", {{"data", data}});
    data.erase("reason");
    data["unknown_key"] = "ignored";
    ok("inventory_adjust", {{"data", data}});
    data["reason"] = "counted twice";
    ok("inventory_adjust", {{"data", data}});

    auto st = conn().prepare("SELECT reason FROM inventory_movements ORDER BY id");
    std::vector<std::optional<std::string>> reasons;
    while (st.step()) reasons.push_back(st.get<std::optional<std::string>>(0));
    // The optional keeps an empty text apart from NULL, which a plain string could not.
    EXPECT_EQ(reasons, (std::vector<std::optional<std::string>>{"", std::nullopt, std::nullopt, "counted twice"}));
}

// A figure pushed past the largest double would be stored as Infinity and
// read back as null: the change is refused and nothing is written. The
// command refuses such a quantity as sent; the stock routine guards the
// figures stored before quantities were bounded.
TEST_F(InventoryTest, ChangesWhoseResultIsNotFiniteAreRefused) {
    sign_in_as("admin", "asha");
    const double big = std::numeric_limits<double>::max();
    auto id = product({{"name", "Sand"}, {"stock_quantity", 5}});
    // The sum itself would be finite, since 5 disappears in rounding beside the largest double. It
    // is the size of the quantity sent that is refused here, with a message other than the
    // routine's.
    EXPECT_EQ(err("inventory_adjust", {{"data", adjustment(id, big)}}), "Amount out of range");
    EXPECT_DOUBLE_EQ(stock(id), 5);
    EXPECT_EQ(log_rows(), 0);

    // The routine itself, as the document writers call it.
    struct Case {
        const char* what;
        double start;
        double change;
        bool tracked_only;
        bool tracked;
        bool refused;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Doubling the largest double gives infinity, so it is refused where the figure would change.
    // With tracked_only and an untracked product the figure stays, nothing overflows and the row
    // is logged. The largest double less 1 rounds back to itself and passes.
    const Case cases[] = {
        {"overflow", big, big, false, true, true},
        {"overflow downwards", -big, -big, true, true, true},
        {"infinite change", 0, inf, false, true, true},
        {"not a number", 0, std::nan(""), false, true, true},
        {"infinite change, untracked", 0, -inf, true, false, true},  // it would still be logged
        {"overflow of an untracked figure that stays", big, big, true, false, false},
        {"large but finite", big, -1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set directly, because the command would not accept such figures. Each case sets both
        // start and tracking, so none depends on the one before.
        conn().execute("UPDATE products SET stock_quantity = ?1, track_inventory = ?2 WHERE id = ?3", c.start,
                       c.tracked, id);
        const auto before = log_rows();
        try {
            // Declared inside the try block, so that a throw ends the transaction without a commit
            // before the handler counts the log rows.
            db::Transaction tx(conn());
            stock::record_movement(conn(), {.product_id = id, .type = stock::kSale, .quantity_change = c.change,
                                            .user_id = user, .tracked_only = c.tracked_only});
            tx.commit();
            // Reached only if the routine accepted the change, so a case marked as refused fails
            // here.
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(log_rows(), before + 1);
        } catch (const db::DbError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_STREQ(e.what(), "Stock quantity out of range");
            EXPECT_EQ(log_rows(), before);
        }
        // Holds for both outcomes: whatever happened, the stored figure can be read back as a
        // number.
        EXPECT_TRUE(std::isfinite(stock(id)));
    }
}

TEST_F(InventoryTest, FailedAdjustLeavesStockAndLogUntouched) {
    auto id = product({{"name", "Soap"}, {"stock_quantity", 8}});
    // An old time no write would produce, so even an update that left the stock at 8 would show.
    conn().execute("UPDATE products SET updated_at = '2020-01-01 00:00:00' WHERE id = ?1", id);

    struct Case {
        const char* what;
        Json data;
        std::string text_start;
    };
    Json bad_user = adjustment(id, 5);
    // No user has this id, yet the answer is "Not allowed" and not a foreign key error: the name
    // is checked before the engine sees the row.
    bad_user["user_id"] = user + 50;
    // The first three are refused by the table's own constraints. Since the stock and its time
    // must be unchanged afterwards, the change of the product and the log row have to stand or
    // fall together.
    const std::vector<Case> cases = {
        {"a type outside the eight", adjustment(id, 5, "lost"), "CHECK constraint failed"},
        {"types compare exactly", adjustment(id, 5, "Sale"), "CHECK constraint failed"},
        {"unknown product", adjustment(id + 50, 5), "FOREIGN KEY constraint failed"},
        {"another user's name", bad_user, "Not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = err("inventory_adjust", {{"data", c.data}});
        // Tests for a beginning only, since the engine may add the constraint's name after the
        // text.
        EXPECT_EQ(text.rfind(c.text_start, 0), 0u) << text;
        EXPECT_DOUBLE_EQ(stock(id), 8);
        EXPECT_EQ(db::query_value<std::string>(conn(), "SELECT updated_at FROM products WHERE id = ?1", id),
                  "2020-01-01 00:00:00");
        EXPECT_EQ(log_rows(), 0);
    }
    EXPECT_EQ(err("inventory_adjust", {{"data", {{"product_id", id}, {"adjustment_type", "adjustment"}, {"user_id", user}}}}),
              "invalid args `data` for command `inventory_adjust`: missing field `quantity_change`");

    // The lock is not left poisoned by the engine's refusal: the next call works.
    EXPECT_EQ(ok("inventory_adjust", {{"data", adjustment(id, 1)}}), Json());
    EXPECT_DOUBLE_EQ(stock(id), 9);
}

TEST_F(InventoryTest, LevelsListActiveTrackedProductsAndLowStockBoundaries) {
    auto cat = ok("categories_create", {{"data", {{"name", "Grocery"}}}}).get<std::int64_t>();
    struct Item {
        const char* name;
        double stock;
        double threshold;
        bool low;
    };
    // Stock counts as low when it is at or below the threshold: 10 of 10 is low and 10.5 is not, 0
    // of 0 is low and 0.5 is not, and -1 of -1 is low. The first item must stay first, because the
    // JSON compared at the end has its id as 1.
    const std::vector<Item> items = {
        {"at threshold", 10, 10, true},     {"just above", 10.5, 10, false}, {"negative", -3, 10, true},
        {"zero of zero", 0, 0, true},       {"half of zero", 0.5, 0, false}, {"negative threshold", -1, -1, true},
        {"Capital first", 100, 10, false},
    };
    for (const auto& i : items)
        product({{"name", i.name}, {"stock_quantity", i.stock}, {"low_stock_threshold", i.threshold},
                 {"category_id", cat}});
    // This product and the deleted one have a stock of 0, so either would turn up in both lists if
    // its filter were lost.
    product({{"name", "untracked"}, {"stock_quantity", 0}, {"track_inventory", false}});
    auto gone = product({{"name", "deleted"}, {"stock_quantity", 0}});
    ok("products_delete", {{"id", gone}});

    // Names sort by their bytes, so a capital letter comes before every small one.
    const Names all = {"Capital first", "at threshold", "half of zero", "just above",
                       "negative",      "negative threshold", "zero of zero"};
    const Names low = {"at threshold", "negative", "negative threshold", "zero of zero"};
    EXPECT_EQ(names(ok("inventory_get_levels")), all);
    EXPECT_EQ(names(ok("inventory_get_levels", {{"lowStockOnly", nullptr}})), all);
    EXPECT_EQ(names(ok("inventory_get_levels", {{"lowStockOnly", false}})), all);
    EXPECT_EQ(names(ok("inventory_get_levels", {{"lowStockOnly", true}})), low);
    // The low stock command takes no notice of the argument: false still gives the short list.
    EXPECT_EQ(ok("inventory_get_low_stock", {{"lowStockOnly", false}}),
              ok("inventory_get_levels", {{"lowStockOnly", true}}));

    Reply r = call("inventory_get_levels", Json{{"lowStockOnly", true}});
    // Cuts out the first row, up to its closing brace, and compares it as text. That fixes the
    // order of the keys and the form of the numbers, 10.0 rather than 10, which a comparison of
    // parsed JSON would let pass.
    EXPECT_EQ(r.text.substr(0, r.text.find('}') + 1),
              R"([{"id":1,"name":"at threshold","sku":null,"stock_quantity":10.0,"low_stock_threshold":10.0,)"
              R"("unit":"pcs","category_name":"Grocery","price":10.0,"cost_price":0.0})");
}

// Adds six log rows with known times and six different changes, inserted from oldest to newest, so
// a list of changes identifies the rows a filter let through.
class MovementsTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        tea = product({{"name", "Tea"}, {"sku", "T-1"}});
        sugar = product({{"name", "Sugar"}});
        // Added right after asha, so this id is user + 1; the test that compares a whole row
        // relies on it.
        auto former = add_user("old", "Former Clerk");
        log(tea, "purchase", 50, "2026-03-04 10:00:00");
        // The rows of 5 March sit on its first and last second, and one of 6 March on its first,
        // so a date filter that is off by a second at either end changes the result.
        log(tea, "sale", -2, "2026-03-05 00:00:00");
        log(sugar, "sale_return", 1, "2026-03-05 12:30:00");
        log(tea, "return", 3, "2026-03-05 23:59:59", former);
        log(sugar, "sale", -4, "2026-03-06 00:00:00");
        log(tea, "adjustment", -1.5, "2026-03-07 08:00:00");
        // Deactivated users and deleted products keep their rows in the log.
        conn().execute("UPDATE users SET is_active = 0 WHERE id = ?1", former);
        ok("products_delete", {{"id", sugar}});
    }
    Changes movements(const Json& args) { return changes(ok("inventory_get_movements", args)); }

    std::int64_t tea = 0, sugar = 0;
};

TEST_F(MovementsTest, FiltersApplyOnlyWhenGiven) {
    struct Case {
        const char* what;
        Json args;
        Changes expected;
    };
    // A `to` date takes in 23:59:59 of its day but not 00:00:00 of the next. An empty text is
    // still a filter: as `from` every time lies after it, as `to` none lies before it, and as a
    // type it equals none. A null, by contrast, means no filter.
    const std::vector<Case> cases = {
        {"no arguments: everything, newest first", Json::object(), {-1.5, -4, 3, 1, -2, 50}},
        {"nulls are no filters",
         {{"productId", nullptr}, {"from", nullptr}, {"to", nullptr}, {"movementType", nullptr}, {"limit", nullptr}},
         {-1.5, -4, 3, 1, -2, 50}},
        {"product", {{"productId", tea}}, {-1.5, 3, -2, 50}},
        {"deleted product", {{"productId", sugar}}, {-4, 1}},
        {"to covers its whole day", {{"to", "2026-03-05"}}, {3, 1, -2, 50}},
        {"from and to on one day", {{"from", "2026-03-05"}, {"to", "2026-03-05"}}, {3, 1, -2}},
        {"from alone", {{"from", "2026-03-06"}}, {-1.5, -4}},
        {"to and type: parameters renumbered", {{"to", "2026-03-05"}, {"movementType", "sale"}}, {-2}},
        {"product and type", {{"productId", tea}, {"movementType", "return"}}, {3}},
        {"return is not sale_return", {{"movementType", "return"}}, {3}},
        {"type compares exactly", {{"movementType", "Sale"}}, {}},
        {"empty from excludes nothing", {{"from", ""}}, {-1.5, -4, 3, 1, -2, 50}},
        {"empty to matches nothing", {{"to", ""}}, {}},
        {"empty type matches nothing", {{"movementType", ""}}, {}},
        {"limit", {{"limit", 2}}, {-1.5, -4}},
        {"limit zero", {{"limit", 0}}, {}},
        {"negative limit: no limit", {{"limit", -1}}, {-1.5, -4, 3, 1, -2, 50}},
        {"every filter", {{"productId", tea}, {"from", "2026-03-05"}, {"to", "2026-03-07"}, {"movementType", "adjustment"}, {"limit", 5}},
         {-1.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the order as well as the choice of rows, so each case also checks that the
        // newest come first.
        EXPECT_EQ(movements(c.args), c.expected);
    }
}

TEST_F(MovementsTest, RowsCarryProductAndUserNames) {
    // One row only has this type, the fourth one logged, so the whole answer can be compared as
    // text. It also shows that a deactivated user's name is still found.
    Reply r = call("inventory_get_movements", Json{{"movementType", "return"}});
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, fmt::format(R"([{{"id":4,"product_id":{},"product_name":"Tea","sku":"T-1","type":"return",)"
                                  R"("quantity_change":3.0,"reason":null,"user_id":{},"user_name":"Former Clerk",)"
                                  R"("created_at":"2026-03-05 23:59:59"}}])",
                                  tea, user + 1));
    // A number sent as text is refused and not converted, and the message names the argument.
    EXPECT_EQ(err("inventory_get_movements", {{"productId", "1"}}),
              "invalid args `productId` for command `inventory_get_movements`: invalid type: string \"1\", expected i64");
}

TEST_F(MovementsTest, DefaultLimitIsFiveHundred) {
    // One transaction for all the inserts, which spares a commit for each of the 500 rows.
    db::Transaction tx(conn());
    for (int i = 0; i < 500; ++i) log(tea, "adjustment", 1, "2026-04-01 00:00:00");
    tx.commit();
    EXPECT_EQ(ok("inventory_get_movements").size(), 500u);
    // The 500 rows added here and the fixture's six.
    EXPECT_EQ(ok("inventory_get_movements", {{"limit", 1000}}).size(), 506u);
    Json oldest_excluded = ok("inventory_get_movements");
    // The fixture's rows are from March and so older than all of these; the default limit must
    // have dropped those six and nothing else.
    for (const auto& row : oldest_excluded) EXPECT_EQ(row["created_at"], "2026-04-01 00:00:00");
}

// The routine that documents (sales, returns, purchases) will call per line.
class StockRoutineTest : public InventoryTest {};

TEST_F(StockRoutineTest, TrackedOnlyLeavesUntrackedFiguresButStillLogs) {
    auto tracked = product({{"name", "Tracked"}, {"stock_quantity", 5}});
    auto untracked = product({{"name", "Untracked"}, {"stock_quantity", 5}, {"track_inventory", false}});
    // The routine runs inside a transaction that the caller opens and commits, as a document with
    // several lines would do it.
    db::Transaction tx(conn());
    for (auto id : {tracked, untracked})
        stock::record_movement(conn(), {.product_id = id,
                                        .type = stock::kSale,
                                        .quantity_change = -7,
                                        .reference_id = 42,
                                        .user_id = user,
                                        .tracked_only = true});
    tx.commit();
    // The tracked figure goes 5 - 7 = -2, below zero without an error; the other stays at 5, and
    // both still get their log row.
    EXPECT_DOUBLE_EQ(stock(tracked), -2);
    EXPECT_DOUBLE_EQ(stock(untracked), 5);
    Json rows = ok("inventory_get_movements", {{"movementType", "sale"}});
    ASSERT_EQ(rows.size(), 2u);
    // Counted with SQL because the rows the movements command answers carry no reference.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM inventory_movements WHERE reference_id = 42"),
              2);
}

TEST_F(StockRoutineTest, PurchasesReplaceTheCostPrice) {
    // Untracked on purpose: without tracked_only the figure changes all the same, 1 + 10 = 11.
    auto id = product({{"name", "Flour"}, {"stock_quantity", 1}, {"cost_price", 20}, {"track_inventory", false}});
    db::Transaction tx(conn());
    stock::record_movement(conn(), {.product_id = id,
                                    .type = stock::kPurchase,
                                    .quantity_change = 10,
                                    .reference_id = 7,
                                    .user_id = user,
                                    .cost_price = 22.5});
    tx.commit();
    Json p = ok("products_get_by_id", {{"id", id}});
    EXPECT_EQ(p["stock_quantity"], 11.0);
    // The new price takes the old one's place. An average weighted by quantity would be (1 * 20 +
    // 10 * 22.5) / 11, about 22.27.
    EXPECT_EQ(p["cost_price"], 22.5);
}

TEST_F(StockRoutineTest, AFailedLineRollsBackWithTheCallersTransaction) {
    auto id = product({{"name", "Salt"}, {"stock_quantity", 5}});
    {
        db::Transaction tx(conn());
        stock::record_movement(conn(), {.product_id = id, .type = stock::kSale, .quantity_change = -1, .user_id = user});
        // No product has this id, so the second line fails while the first is already written in
        // the same transaction.
        EXPECT_THROW(stock::record_movement(conn(), {.product_id = id + 9, .type = stock::kSale, .quantity_change = -1,
                                                     .user_id = user}),
                     db::DbError);
        // No commit: the caller's failure path.
    }
    // Read after the block, once the transaction has ended without a commit. Had the first line
    // survived, the stock would be 4 and the log would hold a row.
    EXPECT_DOUBLE_EQ(stock(id), 5);
    EXPECT_EQ(log_rows(), 0);
}

}  // namespace
}  // namespace corvello::testing
