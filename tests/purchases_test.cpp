// Direct purchases, the purchase reads, and document numbering across the
// purchasing documents.
#include "purchasing_support.hpp"

#include <functional>
#include <map>

namespace corvello::testing {
namespace {

// Follows direct purchases from the command to the stored rows, and then checks the numbering and
// access rules they share with orders, conversions and returns. Lines sent become purchase items,
// stock, cost prices and movements, while a vendor's party is resolved to a supplier row on the
// way. Results are read from the reply or straight from the tables. A new document's number
// depends on the rows already present, so the numbering test empties the tables before each case.
class PurchasesTest : public PurchasingTest {};

TEST_F(PurchasesTest, CreateStoresLinesRaisesStockAndReplacesCost) {
    // Rice is tracked, Loose tea is not, and Old soap is deactivated once made, so one purchase
    // covers the three kinds.
    auto rice = product("Rice", 5, true, 40);
    auto loose = product("Loose tea", 2, false, 90);
    auto gone = product("Old soap", 1, true, 20);
    conn().execute("UPDATE products SET is_active = 0 WHERE id = ?1", gone);

    auto id = purchase({line(rice, "Rice", 10, 42, 5), line(loose, "Loose tea", 3, 80), line(gone, "Old soap", 4, 18),
                        line(rice, "Rice", 2, 45), line(loose, "Loose tea", -1, 81)});
    ASSERT_GT(id, 0);

    // Rice goes 5 + 10 + 2 = 17 at the last price, 45. Loose tea goes 2 + 3 - 1 = 4 at 81, because
    // the negative line sets the cost too. Old soap goes 1 + 4 = 5 at 18.
    struct Case {
        std::int64_t product;
        double stock, cost;
    };
    // Two lines of one product count twice and the later price wins; untracked
    // and deleted products change too; a negative quantity lowers the stock.
    for (const auto& c : std::vector<Case>{{rice, 17, 45}, {loose, 4, 81}, {gone, 5, 18}}) {
        SCOPED_TRACE(c.product);
        EXPECT_DOUBLE_EQ(stock(c.product), c.stock);
        EXPECT_DOUBLE_EQ(cost(c.product), c.cost);
    }
    EXPECT_EQ(rows("purchase_items"), 5);
    auto st = conn().prepare(
        "SELECT product_id, type, quantity_change, reference_id, reason IS NULL, user_id FROM inventory_movements "
        "ORDER BY id");
    std::vector<double> changes;
    while (st.step()) {
        EXPECT_EQ(st.get<std::string>(1), "purchase");
        EXPECT_EQ(st.get<std::int64_t>(3), id);
        EXPECT_TRUE(st.get<bool>(4));
        EXPECT_EQ(st.get<std::int64_t>(5), user);
        changes.push_back(st.get<double>(2));
    }
    // One movement per line with its sign kept; the two Rice lines are not merged into 12.
    EXPECT_EQ(changes, (std::vector<double>{10, 3, 4, 2, -1}));

    // The header is stored as sent, status completed, the date local time.
    auto row = conn().prepare("SELECT subtotal, tax_amount, total, status, purchase_date, notes FROM purchases");
    ASSERT_TRUE(row.step());
    // The lines come to 741 before tax (420 + 240 + 72 + 90 - 81), so 100 here and 118 below show
    // that the header is not worked out from them.
    EXPECT_DOUBLE_EQ(row.get<double>(0), 100);
    EXPECT_DOUBLE_EQ(row.get<double>(2), 118);
    EXPECT_EQ(row.get<std::string>(3), "completed");
    EXPECT_EQ(row.get<std::string>(4).substr(0, 10),
              local_day().substr(0, 4) + "-" + local_day().substr(4, 2) + "-" + local_day().substr(6, 2));
    EXPECT_EQ(row.get<std::string>(4).size(), 19u);
    EXPECT_TRUE(row.is_null(5));
}

TEST_F(PurchasesTest, EmptyPurchaseAndGivenDateAreStoredAsSent) {
    auto rice = product("Rice", 5);
    Json data = purchase_data(Json::array());
    // The text is not parsed as a date, so code that reads the column cannot count on a form that
    // sorts by time.
    data["purchase_date"] = "15/01/2026 morning";
    data["notes"] = "cash";
    Json id = ok("purchases_create", {{"data", data}});
    ASSERT_TRUE(id.is_number_integer());
    EXPECT_EQ(text("SELECT purchase_date FROM purchases WHERE id = ?1", id.get<std::int64_t>()), "15/01/2026 morning");
    EXPECT_EQ(rows("purchase_items"), 0);
    EXPECT_EQ(rows("inventory_movements"), 0);
    EXPECT_DOUBLE_EQ(stock(rice), 5);
}

TEST_F(PurchasesTest, VendorPartyResolvesToItsSupplierRow) {
    auto rice = product("Rice");
    // The row exists beforehand and is deactivated, so reusing it depends on the name and not on
    // its being active.
    conn().execute("INSERT INTO suppliers (name, is_active) VALUES ('Kaveri Traders', 0)");
    const auto existing = conn().last_insert_rowid();
    auto same = party("Kaveri Traders");
    auto twin = party("Kaveri Traders", "both");
    auto other_case = party("kaveri traders");
    auto fresh = party("Sri Balaji Agencies");
    conn().execute("UPDATE parties SET is_active = 0 WHERE id = ?1", fresh);

    // Each call records a new purchase for the party and reads back the supplier stored on it. A
    // purchase without one has NULL there, which COALESCE turns into a word that cannot be
    // mistaken for an id.
    auto supplier_of = [&](std::optional<std::int64_t> party_id) {
        auto id = purchase({line(rice, "Rice", 1, 10)}, party_id);
        return text("SELECT COALESCE(supplier_id, 'walk-in') FROM purchases WHERE id = ?1", id);
    };
    EXPECT_EQ(supplier_of(same), std::to_string(existing));  // an exact name, even a deactivated row
    EXPECT_EQ(supplier_of(twin), std::to_string(existing));
    EXPECT_EQ(supplier_of(std::nullopt), "walk-in");
    EXPECT_EQ(supplier_of(424242), "walk-in");  // no such party

    const auto made = supplier_of(other_case);  // letter case differs: a new row
    EXPECT_NE(made, std::to_string(existing));
    EXPECT_EQ(supplier_of(other_case), made);  // ... found again next time
    const auto deactivated = supplier_of(fresh);
    // In SQL a NULL anywhere in a chain of || makes the whole result NULL, so this one comparison
    // also fails if any of the five fields was not copied from the party.
    EXPECT_EQ(text("SELECT name || '/' || phone || '/' || email || '/' || gstin || '/' || address FROM suppliers "
                   "WHERE id = ?1",
                   std::stoll(deactivated)),
              "Sri Balaji Agencies/98450/v@example.in/29ABCDE1234F1Z5/MG Road");
    // Seven purchases leave three rows: the seeded one, the lower-case name and Sri Balaji
    // Agencies.
    EXPECT_EQ(rows("suppliers"), 3);
}

// A vendor that cannot be recorded fails the purchase rather than storing
// it as a walk-in one.
TEST_F(PurchasesTest, SupplierRowThatCannotBeMadeFailsThePurchase) {
    auto rice = product("Rice", 5);
    auto fresh = party("Sri Balaji Agencies");
    // The party has no supplier row yet, so the purchase must insert one and meets the trigger.
    // Being TEMP, the trigger belongs to this connection and goes away with it.
    conn().exec(
        "CREATE TEMP TRIGGER no_suppliers BEFORE INSERT ON suppliers BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = snapshot();
    EXPECT_EQ(err("purchases_create", {{"data", purchase_data({line(rice, "Rice", 1, 10)}, fresh)}}), "disk full");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchasesTest, ListFiltersByDateTextNewestFirst) {
    auto rice = product("Rice");
    auto kaveri = party("Kaveri Traders");
    auto dated = [&](const std::string& date, std::optional<std::int64_t> vendor = std::nullopt) {
        Json data = purchase_data({line(rice, "Rice", 1, 10)}, vendor);
        data["purchase_date"] = date;
        return ok("purchases_create", {{"data", data}}).get<std::int64_t>();
    };
    // The times sit on the edges of a day: b is the first second of 2 March, c its last, and d the
    // first second of the next day.
    auto a = dated("2026-03-01 09:00:00", kaveri);
    auto b = dated("2026-03-02 00:00:00");
    auto c = dated("2026-03-02 23:59:59");
    auto d = dated("2026-03-03 00:00:00");

    struct Case {
        const char* what;
        Json args;
        std::vector<std::int64_t> ids;
    };
    // As text, "2026-03-02 23:59:59" sorts after "2026-03-02", so a plain comparison with the bare
    // end day would lose c. The end day has to count to its last second and still leave out d. A
    // null bound means no bound, but an empty text is a bound like any other, and no date sorts
    // below it.
    const std::vector<Case> cases = {
        {"no bounds", Json::object(), {d, c, b, a}},
        {"null bounds", {{"from", nullptr}, {"to", nullptr}}, {d, c, b, a}},
        {"one day, both ends inclusive", {{"from", "2026-03-02"}, {"to", "2026-03-02"}}, {c, b}},
        {"from only", {{"from", "2026-03-02"}}, {d, c, b}},
        {"to only", {{"to", "2026-03-01"}}, {a}},
        {"an empty to matches nothing", {{"to", ""}}, {}},
        {"quotes are plain values", {{"to", "' OR 1=1 --"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json list = ok("purchases_get_all", c.args);
        std::vector<std::int64_t> ids;
        for (const auto& row : list) ids.push_back(row.at("id").get<std::int64_t>());
        EXPECT_EQ(ids, c.ids);
    }

    Json all = ok("purchases_get_all");
    ASSERT_EQ(all.size(), 4u);
    // Index 3 is a, the oldest and the only one with a vendor. The list gives null for a missing
    // name or notes, where the detail gives an empty text.
    EXPECT_EQ(all[3].at("supplier_name"), "Kaveri Traders");
    EXPECT_TRUE(all[0].at("supplier_id").is_null());
    EXPECT_TRUE(all[0].at("supplier_name").is_null());
    EXPECT_TRUE(all[0].at("notes").is_null());
}

TEST_F(PurchasesTest, DetailKeysAreAlphabeticalWithEmptyTextsForMissingValues) {
    auto rice = product("Rice");
    auto kaveri = party("Kaveri Traders");
    Json bare_line = line(rice, "Rice", 2, 50, 18);
    bare_line.erase("hsn_code");
    auto walk_in = purchase({bare_line, line(rice, "Rice", 1, 12)});
    auto vendor = purchase(Json::array(), kaveri);

    Reply r = call("purchases_get_by_id", Json{{"id", walk_in}});
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(written_keys(r.text),
              (std::vector<std::string>{"id", "items", "notes", "party_id", "party_name", "purchase_date",
                                        "purchase_number", "status", "subtotal", "supplier_id", "supplier_name",
                                        "tax_amount", "total", "user_id"}));
    Json detail = Json::parse(r.text);
    // Missing ids stay null while missing texts become empty, so only the ids tell a walk-in
    // purchase from a vendor without a name.
    EXPECT_TRUE(detail.at("supplier_id").is_null());
    EXPECT_TRUE(detail.at("party_id").is_null());
    EXPECT_EQ(detail.at("supplier_name"), "");
    EXPECT_EQ(detail.at("party_name"), "");
    EXPECT_EQ(detail.at("notes"), "");
    ASSERT_EQ(detail.at("items").size(), 2u);
    // OrderedJson keeps the keys as they stood in the text. Json would sort them, and the
    // alphabetical check would then pass whatever had been written.
    const auto item_text = OrderedJson::parse(r.text).at("items").at(0).dump();
    EXPECT_EQ(written_keys(item_text),
              (std::vector<std::string>{"gst_amount", "gst_rate", "hsn_code", "line_total", "product_id",
                                        "product_name", "quantity", "unit", "unit_price"}));
    const Json& first = detail.at("items").at(0);
    EXPECT_EQ(first.at("hsn_code"), "");
    EXPECT_EQ(first.at("unit"), "pcs");  // the product's
    EXPECT_DOUBLE_EQ(first.at("gst_amount").get<double>(), 18);
    EXPECT_DOUBLE_EQ(detail.at("items").at(1).at("quantity").get<double>(), 1);
    // Whole amounts keep a decimal part. 100 and 100.0 compare equal once parsed, so the raw text
    // is searched.
    EXPECT_NE(r.text.find("\"subtotal\":100.0"), std::string::npos) << r.text;

    Json with_vendor = ok("purchases_get_by_id", {{"id", vendor}});
    EXPECT_EQ(with_vendor.at("party_name"), "Kaveri Traders");
    // Here party_id repeats the supplier row's id; it is not a key into the parties table.
    EXPECT_EQ(with_vendor.at("party_id"), with_vendor.at("supplier_id"));
    EXPECT_EQ(with_vendor.at("items"), Json::array());

    EXPECT_TRUE(ok("purchases_get_by_id", {{"id", 9999}}).is_null());
}

// One sequence per prefix, table and local day; the newest row decides.
TEST_F(PurchasesTest, NumbersCountPerPrefixAndTable) {
    const std::string today = local_day(), yesterday = local_day(1);
    auto rice = product("Rice", 100);
    // Both marks are three characters long, hence the 3 in replace. With 20260302 as today,
    // "PO-{T}-0005" becomes "PO-20260302-0005". A text without marks comes back unchanged.
    auto on_day = [&](std::string n) {
        for (auto [mark, day] : {std::pair{"{T}", today}, std::pair{"{Y}", yesterday}})
            if (auto at = n.find(mark); at != std::string::npos) n.replace(at, 3, day);
        return n;
    };
    // Writes bare header rows straight into the tables, so a case can start from number texts such
    // as 07A. The row seeded last is the newest.
    auto seed = [&](const std::string& table, const std::string& number) {
        if (table == "purchase_orders")
            conn().execute("INSERT INTO purchase_orders (po_number, user_id) VALUES (?1, ?2)", on_day(number), user);
        else
            conn().execute("INSERT INTO purchases (purchase_number, user_id) VALUES (?1, ?2)", on_day(number), user);
    };
    // Each kind makes one document and answers its number.
    std::map<std::string, std::function<std::string()>> make = {
        {"purchase",
         [&] { return text("SELECT purchase_number FROM purchases WHERE id = ?1", purchase(Json::array())); }},
        {"order",
         [&] {
             Json data = purchase_data(Json::array());
             auto id = ok("purchase_orders_create", {{"data", data}}).get<std::int64_t>();
             return text("SELECT po_number FROM purchase_orders WHERE id = ?1", id);
         }},
        {"conversion",
         [&] {
             Json data = purchase_data(Json::array({{{"product_id", rice},
                                                     {"product_name", "Rice"},
                                                     {"quantity", 1},
                                                     {"unit_price", 5},
                                                     {"gst_rate", 0},
                                                     {"gst_amount", 0},
                                                     {"line_total", 5}}}));
             auto po = ok("purchase_orders_create", {{"data", data}}).get<std::int64_t>();
             auto id = ok("purchase_orders_convert_to_purchase", {{"id", po}, {"userId", user}}).get<std::int64_t>();
             return text("SELECT purchase_number FROM purchases WHERE id = ?1", id);
         }},
        {"return",
         [&] {
             // A return needs something to take back, so a purchase of 1 comes first. It uses a PO
             // number, which must not move the DN sequence.
             auto id = purchase({line(rice, "Rice", 1, 5)});
             Json items =
                 Json::array({{{"product_id", rice}, {"product_name", "Rice"}, {"quantity", 1}, {"unit_price", 5}}});
             Json made = ok("purchase_returns_create", {{"purchaseId", id}, {"userId", user}, {"items", items}});
             return made.value("return_number", std::string());
         }},
    };

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> seeded;  // table, number
        const char* kind;
        const char* expected;
    };
    // With 0007 seeded before 0003 the next number is 0003 + 1 = 0004, not 0008. Four digits are a
    // minimum width: 9999 leads to 10000, and the five digits of 10000 are read in full to give
    // 10001. 07A is not read as 7, which would lead to 0008; the count starts again at 0001.
    const std::vector<Case> cases = {
        {"a day's first purchase ignores orders, PUR and earlier days",
         {{"purchase_orders", "PO-{T}-0005"}, {"purchases", "PUR-{T}-0003"}, {"purchases", "PO-{Y}-0009"}},
         "purchase",
         "PO-{T}-0001"},
        {"a day's first order ignores direct purchases", {{"purchases", "PO-{T}-0004"}}, "order", "PO-{T}-0001"},
        {"a conversion counts PUR only", {{"purchases", "PO-{T}-0007"}}, "conversion", "PUR-{T}-0001"},
        {"the newest row decides, not the highest sequence",
         {{"purchases", "PO-{T}-0007"}, {"purchases", "PO-{T}-0003"}},
         "purchase",
         "PO-{T}-0004"},
        {"9999 is followed by 10000", {{"purchase_orders", "PO-{T}-9999"}}, "order", "PO-{T}-10000"},
        {"10000 is followed by 10001", {{"purchases", "PUR-{T}-10000"}}, "conversion", "PUR-{T}-10001"},
        {"a sequence that is no integer restarts", {{"purchases", "PO-{T}-07A"}}, "purchase", "PO-{T}-0001"},
        {"returns have their own DN sequence", {{"purchases", "PO-{T}-0041"}}, "return", "DN-{T}-0001"},
        {"the same number text may stand in both tables", {{"purchases", "PO-{T}-0001"}}, "order", "PO-{T}-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that numbers from the previous case do not count. Rows that refer to others
        // go first, such as return lines before returns, and purchases come last because returns
        // and purchase lines point to them; another order could break a foreign key.
        for (const char* table : {"purchase_return_items", "purchase_returns", "purchase_order_items",
                                  "purchase_orders", "purchase_items", "inventory_movements", "purchases"})
            conn().exec((std::string("DELETE FROM ") + table).c_str());
        for (const auto& [table, number] : c.seeded) seed(table, number);
        EXPECT_EQ(make.at(c.kind)(), on_day(c.expected));
    }
    // A second return the same day follows the first.
    make.at("return")();
    // The last case leaves no return behind, so the call above gets 0001 and this one 0002.
    EXPECT_EQ(make.at("return")(), on_day("DN-{T}-0002"));
}

// The acting user of every purchasing write is the signed-in one.
TEST_F(PurchasesTest, WritesRefuseAnotherActingUser) {
    auto rice = product("Rice", 10);
    auto bought = purchase({line(rice, "Rice", 5, 10)});
    Json order = purchase_data(Json::array({{{"product_id", rice},
                                             {"product_name", "Rice"},
                                             {"quantity", 1},
                                             {"unit_price", 5},
                                             {"gst_rate", 0},
                                             {"gst_amount", 0},
                                             {"line_total", 5}}}));
    auto po = ok("purchase_orders_create", {{"data", order}}).get<std::int64_t>();
    // The second account is needed only for its id. Signing in as it changes the session, so the
    // manager signs in again before the calls.
    const auto other = sign_in_as("admin");
    sign_in_as("manager");
    const std::string before = snapshot();

    // Apart from the user id the four calls are valid, so nothing else can be the ground for
    // refusing them.
    Json foreign_purchase = purchase_data({line(rice, "Rice", 1, 10)});
    foreign_purchase["user_id"] = other;
    Json foreign_order = order;
    foreign_order["user_id"] = other;
    Json items = Json::array({{{"product_id", rice}, {"product_name", "Rice"}, {"quantity", 1}, {"unit_price", 10}}});
    // The two create commands for purchases and orders carry the user as user_id inside data, the
    // other two as userId beside it; both forms are covered.
    const std::vector<std::pair<const char*, Json>> calls = {
        {"purchases_create", {{"data", foreign_purchase}}},
        {"purchase_orders_create", {{"data", foreign_order}}},
        {"purchase_orders_convert_to_purchase", {{"id", po}, {"userId", other}}},
        {"purchase_returns_create", {{"purchaseId", bought}, {"userId", other}, {"items", items}}},
    };
    for (const auto& [command, args] : calls) {
        SCOPED_TRACE(command);
        EXPECT_EQ(err(command, args), "Not allowed");
    }
    // A cashier is refused even the list, which only reads and names no user.
    sign_in_as("cashier");
    EXPECT_EQ(err("purchases_get_all"), "Not allowed");
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace corvello::testing
