// The sales history reads and the export.
#include "sales_support.hpp"

#include <vector>

namespace corvello::testing {
namespace {

using Numbers = std::vector<std::string>;

// Runs the read commands for sales, held bills and restaurant tables on rows stored by the tests,
// and checks which rows come back, in what order and with which keys. Filter and sorting tests
// reduce each reply to its invoice numbers through numbers(). Tests of the reply's shape go
// through ordered() and keys(), which keep the keys as they were written. The remaining tests
// change data through the commands and read it back, to show what a refused or repeated call
// leaves behind.
class SalesReadsTest : public SalesTest {
protected:
    // Keeps the order of the reply, so one comparison checks both the selection and the sorting.
    Numbers numbers(const char* command, const Json& args) {
        Numbers out;
        for (const auto& s : ok(command, args)) out.push_back(s.at("invoice_number"));
        return out;
    }
    static std::vector<std::string> keys(const OrderedJson& object) {
        std::vector<std::string> out;
        for (const auto& [k, v] : object.items()) out.push_back(k);
        return out;
    }
    // Parses the reply's own text so that the order of its keys survives. A failed call is
    // recorded and gives a null value, and the test goes on.
    OrderedJson ordered(std::string_view command, const Json& args) {
        Reply r = call(command, args);
        EXPECT_TRUE(r.ok) << r.text;
        return r.ok ? OrderedJson::parse(r.text) : OrderedJson();
    }
};

TEST_F(SalesReadsTest, DateBoundsStatusAndLimit) {
    // Four sales around one midnight: B is in the last second of May, and C and D are in the first
    // second of June.
    stored_sale("A", "2024-05-30 08:00:00");
    stored_sale("B", "2024-05-31 23:59:59", "cancelled");
    stored_sale("C", "2024-06-01 00:00:00");
    stored_sale("D", "2024-06-01 00:00:00");  // same second as C, stored later

    struct Case {
        const char* what;
        Json args;
        Numbers list;
    };
    // An empty "from" bounds nothing, while an empty "to" lets nothing through. The status with
    // quotes is compared as plain text and matches no sale. Limit 0 gives no rows, whereas a null
    // or negative limit gives all four. C and D share a second, so the one stored later comes
    // first.
    const std::vector<Case> cases = {
        {"no bounds, newest first", Json::object(), {"D", "C", "B", "A"}},
        {"to covers its last second only", {{"to", "2024-05-31"}}, {"B", "A"}},
        {"from alone", {{"from", "2024-05-31"}}, {"D", "C", "B"}},
        {"both", {{"from", "2024-05-31"}, {"to", "2024-05-31"}}, {"B"}},
        {"nulls bound nothing", {{"from", nullptr}, {"to", nullptr}, {"status", nullptr}, {"limit", nullptr}},
         {"D", "C", "B", "A"}},
        {"empty to", {{"to", ""}}, {}},
        {"empty from", {{"from", ""}}, {"D", "C", "B", "A"}},
        {"status", {{"status", "cancelled"}}, {"B"}},
        {"status with a quote", {{"status", "x' OR '1'='1"}}, {}},
        {"limit keeps the newest", {{"limit", 2}}, {"D", "C"}},
        {"limit 0", {{"limit", 0}}, {}},
        {"negative limit", {{"limit", -1}}, {"D", "C", "B", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(numbers("sales_get_all", c.args), c.list);
    }
    // rfind with position 0 returns 0 only if the message starts with this text, so the wording
    // after it is left open.
    EXPECT_EQ(err("sales_get_all", {{"limit", 2.5}}).rfind("invalid args `limit`", 0), 0u);

    // The export: oldest first, every status, the same day bounds.
    EXPECT_EQ(numbers("sales_export_data", {{"from", "2024-05-31"}, {"to", "2024-06-01"}}), (Numbers{"B", "C", "D"}));
    EXPECT_EQ(numbers("sales_export_data", {{"from", ""}, {"to", "2024-05-31"}}), (Numbers{"A", "B"}));
    // With both bounds empty, the empty "to" decides and nothing is exported.
    EXPECT_EQ(numbers("sales_export_data", {{"from", ""}, {"to", ""}}), Numbers{});
    // An empty bound is accepted, but a missing key is refused with a message that names it.
    EXPECT_EQ(err("sales_export_data", {{"from", ""}}),
              "invalid args `to` for command `sales_export_data`: command sales_export_data missing required key to");
}

// Each limit a caller sends is a bound value, not a new statement text.
TEST_F(SalesReadsTest, DistinctLimitsShareOneStatement) {
    for (const char* n : {"A", "B", "C"}) stored_sale(n, "2024-06-01 00:00:00");
    // Runs the list once before the count is taken, so that its statement text is already in the
    // cache.
    numbers("sales_get_all", {{"limit", 1}});
    const auto texts = conn().cached_texts();
    // Only three sales exist, so limit 0 gives none, 1 and 2 give that many and the rest give
    // three. With the number written into the statement, these calls would produce 600 different
    // texts.
    for (std::int64_t limit = 0; limit < 600; ++limit)
        ASSERT_EQ(numbers("sales_get_all", {{"limit", limit}}).size(), std::min<std::int64_t>(limit, 3)) << limit;
    EXPECT_EQ(numbers("sales_get_all", {{"status", "completed"}, {"limit", 2}}), (Numbers{"C", "B"}));
    EXPECT_EQ(conn().cached_texts(), texts + 1);  // the status filter's text
}

TEST_F(SalesReadsTest, RowsCarryNamesAndKeysInTheirOrder) {
    const auto rice = product("Rice", 10);
    const auto meera = party("Meera", "29OLD");
    // Two lines of the same product, 3 x 40 and 1 x 40, make up the 160. They let the test tell a
    // return counted by line from one counted by product.
    Json data = sale({line(rice, "Rice", 3, 40), line(rice, "Rice", 1, 40)}, 160);
    data.update({{"customer_id", meera}, {"is_interstate", true}, {"igst_amount", 6}, {"cess_amount", 1}});
    const auto id = create(data).at("id").get<std::int64_t>();
    const auto walk_in = create(sale(Json::array(), 5)).at("id").get<std::int64_t>();
    // The customer id is read back from the stored sale, because the row to change is in
    // customers, while meera is an id from parties.
    const auto customer = value<std::int64_t>("SELECT customer_id FROM sales WHERE id = ?1", id);
    conn().execute("UPDATE customers SET gstin = '29NEW' WHERE id = ?1", customer);

    auto list = ordered("sales_get_all", Json::object());
    ASSERT_EQ(list.size(), 2u);
    // The list writes its keys in this order, which is not alphabetical; the detail and the export
    // further down are in alphabetical order.
    EXPECT_EQ(keys(list[0]), (std::vector<std::string>{"id", "invoice_number", "order_type", "table_id", "customer_id",
                                                       "customer_name", "user_id", "user_name", "subtotal",
                                                       "tax_amount", "total", "payment_method", "payment_status",
                                                       "status", "notes", "created_at"}));
    // The walk-in sale was created last and so leads the list. Without a customer, its id and name
    // are null.
    EXPECT_EQ(list[0]["id"], walk_in);
    EXPECT_TRUE(list[0]["customer_id"].is_null());
    EXPECT_TRUE(list[0]["customer_name"].is_null());
    EXPECT_EQ(list[1]["customer_name"], "Meera");
    EXPECT_EQ(list[1]["user_name"], "Test cashier");

    // A return shows on its line as returned_qty.
    const auto line_id = value<std::int64_t>("SELECT MIN(id) FROM sale_items WHERE sale_id = ?1", id);
    ok("sales_returns_create",
       {{"saleId", id},
        {"userId", user},
        {"items", Json::array({Json{{"sale_item_id", line_id}, {"product_id", rice}, {"quantity", 1.5}}})}});

    auto detail = ordered("sales_get_by_id", {{"id", id}});
    EXPECT_EQ(keys(detail),
              (std::vector<std::string>{"cess_amount", "cgst_amount", "created_at", "customer_address",
                                        "customer_gstin", "customer_id", "customer_name", "customer_state_code",
                                        "discount_amount", "discount_type", "id", "igst_amount",
                                        "invoice_number", "is_interstate", "items", "notes", "order_type",
                                        "payment_method", "payment_status", "sgst_amount", "status", "subtotal",
                                        "tax_amount", "total", "user_name"}));
    EXPECT_EQ(detail["customer_gstin"], "29NEW");  // none stored with the sale: the customer's current GSTIN
    EXPECT_EQ(detail["is_interstate"], true);
    EXPECT_EQ(detail["igst_amount"], 6);
    EXPECT_EQ(detail["cess_amount"], 1);
    ASSERT_EQ(detail["items"].size(), 2u);
    EXPECT_EQ(keys(detail["items"][0]),
              (std::vector<std::string>{"cess_amount", "cess_rate", "cgst_amount", "discount", "gst_rate", "hsn_code",
                                        "id", "igst_amount", "item_code", "line_total", "notes", "product_id",
                                        "product_name", "quantity", "returned_qty", "sgst_amount", "taxable_amount",
                                        "unit", "unit_price"}));
    EXPECT_EQ(detail["items"][0]["returned_qty"], 1.5);
    // 3 x 40, the full line: the return of 1.5 does not reduce it.
    EXPECT_EQ(detail["items"][0]["taxable_amount"], 120);
    EXPECT_EQ(detail["items"][1]["returned_qty"], 0);  // the other line's return is not counted here

    // A second return of the same line adds to it.
    ok("sales_returns_create",
       {{"saleId", id},
        {"userId", user},
        {"items", Json::array({Json{{"sale_item_id", line_id}, {"product_id", rice}, {"quantity", 0.5}}})}});
    EXPECT_EQ(ordered("sales_get_by_id", {{"id", id}})["items"][0]["returned_qty"], 2);

    // A sale without customer or lines still has the full shape: false for the interstate flag,
    // null for the GSTIN and an empty list of items.
    auto bare = ordered("sales_get_by_id", {{"id", walk_in}});
    EXPECT_EQ(bare["is_interstate"], false);
    EXPECT_TRUE(bare["customer_gstin"].is_null());
    EXPECT_EQ(bare["items"], OrderedJson::array());
    // An unknown id is answered with null and not with an error.
    EXPECT_TRUE(ok("sales_get_by_id", {{"id", 987654}}).is_null());

    // The created sales carry the time of the run, so the range is wide enough to hold them
    // whatever the date.
    auto exported = ordered("sales_export_data", {{"from", "2000-01-01"}, {"to", "2999-12-31"}});
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(keys(exported[0]),
              (std::vector<std::string>{"billed_by", "cess", "cgst", "customer_gstin", "customer_name", "date",
                                        "discount", "id", "igst", "invoice_number", "order_type", "payment_method",
                                        "sgst", "status", "subtotal", "tax_amount", "total"}));
    // The export runs oldest first, so the sale to Meera leads here although it came second in the
    // list.
    EXPECT_EQ(exported[0]["id"], id);
    EXPECT_EQ(exported[0]["customer_gstin"], "29NEW");
    EXPECT_EQ(exported[0]["billed_by"], "Test cashier");
    EXPECT_EQ(exported[0]["igst"], 6);
    EXPECT_TRUE(exported[1]["customer_name"].is_null());
}

// What a reprint needs to say what the first print said: the buyer's GSTIN and
// state as stored with the sale, the customer's address, each line's unit and
// the stored time that the create answered.
TEST_F(SalesReadsTest, DetailCarriesTheStoredBuyerAndEachLinesUnit) {
    const auto flour = product("Atta", 50);
    conn().execute("UPDATE products SET unit = 'kg' WHERE id = ?1", flour);
    const auto loose = product("Loose item", 5);
    // An empty unit has to come back as empty text, not as null or some default unit.
    conn().execute("UPDATE products SET unit = '' WHERE id = ?1", loose);
    const auto buyer = party("Chola Stores", "33ABCDE1234F1Z5");
    conn().execute("UPDATE parties SET billing_address = '12 Anna Salai, Chennai' WHERE id = ?1", buyer);
    Json data = sale({line(flour, "Atta", 2.5, 40), line(loose, "Loose item", 1, 10)}, 110);
    // The GSTIN and state are sent with the sale this time, so they are stored on it. The sale in
    // the test above sent neither, and its detail fell back on the customer's row.
    data.update({{"customer_id", buyer},
                 {"customer_gstin", "33ABCDE1234F1Z5"},
                 {"customer_state_code", "33"},
                 {"is_interstate", true}});
    const auto created = create(data);
    const auto id = created.at("id").get<std::int64_t>();
    // The create must answer the exact text that was stored, or a first print and a reprint would
    // show different times.
    EXPECT_EQ(created.at("created_at"), value<std::string>("SELECT created_at FROM sales WHERE id = ?1", id));

    // The customer row changes later; the sale keeps what it was billed with.
    conn().execute("UPDATE customers SET gstin = '29ZZZZZ9999Z1Z5' WHERE name = 'Chola Stores'");
    auto detail = ok("sales_get_by_id", {{"id", id}});
    EXPECT_EQ(detail["customer_gstin"], "33ABCDE1234F1Z5");
    EXPECT_EQ(detail["customer_state_code"], "33");
    EXPECT_EQ(detail["customer_address"], "12 Anna Salai, Chennai");
    ASSERT_EQ(detail["items"].size(), 2u);
    EXPECT_EQ(detail["items"][0]["unit"], "kg");
    EXPECT_EQ(detail["items"][1]["unit"], "");

    // With no customer there is no address or state to show, and both are null.
    auto walk_in = ok("sales_get_by_id", {{"id", create(sale(Json::array(), 5)).at("id")}});
    EXPECT_TRUE(walk_in["customer_address"].is_null());
    EXPECT_TRUE(walk_in["customer_state_code"].is_null());
}

TEST_F(SalesReadsTest, HeldBillsAreKeptUntilDeleted) {
    // The first bill leaves out the discount and the second sets it, so the list below shows both
    // forms.
    const auto first = ok("held_bills_create", {{"data", {{"label", "Bill #1"}, {"user_id", user}, {"items_json", "[]"}}}});
    const auto second = ok("held_bills_create",
                           {{"data",
                             {{"label", "Table 5"},
                              {"user_id", user},
                              {"items_json", "{\"items\":[1]}"},
                              {"discount_amount", 10},
                              {"discount_type", "percent"}}}});
    auto list = ordered("held_bills_get_all", Json::object());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(keys(list[0]), (std::vector<std::string>{"id", "label", "user_id", "table_id", "customer_id",
                                                       "items_json", "discount_amount", "discount_type", "notes",
                                                       "created_at"}));
    // The newest bill comes first. Its items come back as the same text that was sent, not as
    // parsed JSON.
    EXPECT_EQ(list[0]["id"], second);
    EXPECT_EQ(list[0]["items_json"], "{\"items\":[1]}");
    EXPECT_EQ(list[1]["discount_amount"], 0);
    EXPECT_TRUE(list[1]["discount_type"].is_null());  // not the column's default

    // user + 3 is not the signed-in user, and a bill may not be held in another user's name.
    EXPECT_EQ(err("held_bills_create", {{"data", {{"label", "X"}, {"user_id", user + 3}, {"items_json", "[]"}}}}),
              "Not allowed");
    ok("held_bills_delete", {{"id", first}});
    // Deleting an id that does not exist succeeds and removes nothing, so one bill is left.
    ok("held_bills_delete", {{"id", 55555}});
    EXPECT_EQ(ok("held_bills_get_all").size(), 1u);
}

// A table keeps one bill: each keep replaces it, a keep without items removes
// it, and other tables' bills and ordinary held bills are untouched.
TEST_F(SalesReadsTest, TableKeepsOneBillThatEachKeepReplaces) {
    const auto t1 = table("T1", "occupied");
    const auto t2 = table("T2", "occupied");
    ok("held_bills_create", {{"data", {{"label", "Bill #1"}, {"user_id", user}, {"items_json", "{\"items\":[]}"}}}});
    // Leaving items out drops the items_json key altogether, which is how a caller asks for the
    // table's bill to be removed. The revision is what the previous keep returned, or null when
    // there was none.
    auto keep = [&](std::int64_t t, const char* label, std::optional<std::string> items, Json revision = nullptr) {
        Json data = {{"table_id", t}, {"label", label}, {"user_id", user}, {"revision", revision}};
        if (items) data["items_json"] = *items;
        return ok("held_bills_keep_for_table", {{"data", data}});
    };
    // Puts the number of bills and their content in one text, such as "1:T1=A3". group_concat over
    // no rows is NULL, so coalesce is needed to get "0:" for a table without a bill.
    auto kept = [&](std::int64_t t) {
        return value<std::string>(
            "SELECT count(*) || ':' || coalesce(group_concat(label || '=' || items_json), '') FROM held_bills "
            "WHERE table_id = ?1",
            t);
    };

    const Json first = keep(t1, "T1", "A2");
    EXPECT_TRUE(first.is_number_integer());
    keep(t2, "T2", "B1");
    // Passes on the revision from the first keep. The count stays at 1 and A2 gives way to A3, so
    // the bill was replaced and not added to.
    const Json second = keep(t1, "T1", "A3", first);
    EXPECT_EQ(kept(t1), "1:T1=A3");
    EXPECT_EQ(kept(t2), "1:T2=B1");

    // Removing the bill answers null, since there is no revision left to hand on.
    EXPECT_TRUE(keep(t1, "T1", std::nullopt, second).is_null());
    EXPECT_EQ(kept(t1), "0:");
    EXPECT_EQ(kept(t2), "1:T2=B1");
    // The ordinary bill held at the start has no table and outlasts the keeps and the removal.
    EXPECT_EQ(count("held_bills WHERE table_id IS NULL"), 1);

    EXPECT_EQ(err("held_bills_keep_for_table",
                  {{"data", {{"table_id", t2}, {"label", "T2"}, {"user_id", user + 3}, {"items_json", "X"}}}}),
              "Not allowed");
    // No table has this id, so the database's foreign key refuses the row and its message reaches
    // the caller.
    EXPECT_EQ(err("held_bills_keep_for_table",
                  {{"data", {{"table_id", 9999}, {"label", "T9"}, {"user_id", user}, {"items_json", "X"}}}}),
              "FOREIGN KEY constraint failed");
    EXPECT_EQ(kept(t2), "1:T2=B1");  // the refused keeps changed nothing
}

TEST_F(SalesReadsTest, TablesByFloorAndNameWithTheirChecks) {
    // T2 is created before T1, and the Ground floor last, so the expected G9, T1, T2 can only come
    // from sorting by floor and then by name.
    const auto t2 = ok("tables_create", {{"data", {{"name", "T2"}, {"capacity", 4}, {"floor", "Main"}}}});
    ok("tables_create", {{"data", {{"name", "T1"}, {"capacity", 2}, {"floor", "Main"}}}});
    ok("tables_create", {{"data", {{"name", "G9"}, {"capacity", 6}, {"position_x", 3}, {"floor", "Ground"}}}});
    const auto old = ok("tables_create", {{"data", {{"name", "Old"}, {"capacity", 4}}}});
    // The deleted table leaves the list, but its row stays and keeps the name taken: creating
    // "Old" again fails below on the unique name.
    ok("tables_delete", {{"id", old}});

    auto list = ordered("tables_get_all", Json::object());
    std::vector<std::string> names;
    for (const auto& t : list) names.push_back(t["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"G9", "T1", "T2"}));
    EXPECT_EQ(keys(list[0]), (std::vector<std::string>{"id", "name", "capacity", "status", "position_x", "position_y",
                                                       "floor", "is_active"}));
    EXPECT_EQ(list[0]["position_x"], 3);
    // T1 was created without a position, status or active flag, so these three checks show the
    // defaults: 0, vacant and true.
    EXPECT_EQ(list[1]["position_x"], 0);
    EXPECT_EQ(list[1]["status"], "vacant");
    EXPECT_EQ(list[1]["is_active"], true);

    EXPECT_EQ(err("tables_create", {{"data", {{"name", "Old"}, {"capacity", 4}}}}),
              "UNIQUE constraint failed: tables_restaurant.name");
    // A capacity with a fraction is refused while the arguments are read, with a message of a
    // different kind from the database's own errors around it.
    EXPECT_EQ(err("tables_create", {{"data", {{"name", "X"}, {"capacity", 6.5}}}}).rfind("invalid args `data`", 0), 0u);
    ok("tables_update_status", {{"id", t2}, {"status", "occupied"}});
    // The database's CHECK rejects the unknown status, and the read after it shows that the table
    // is still occupied.
    EXPECT_EQ(err("tables_update_status", {{"id", t2}, {"status", "busy"}}).rfind("CHECK constraint failed", 0), 0u);
    EXPECT_EQ(value<std::string>("SELECT status FROM tables_restaurant WHERE id = ?1", t2.get<std::int64_t>()),
              "occupied");
    // Updating a table that does not exist changes no row and still counts as success.
    ok("tables_update_status", {{"id", 4040}, {"status", "reserved"}});
}

}  // namespace
}  // namespace corvello::testing
