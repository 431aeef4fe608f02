// Purchase orders: writing, editing, statuses, deletion and conversion into
// a purchase.
#include "purchasing_support.hpp"

namespace corvello::testing {
namespace {

// Drives the purchase order commands through the fixture's `ok`, `err` and `call` helpers and
// checks the result both in the replies and directly in the tables. `item` builds a line,
// `order_data` wraps lines into a payload and `order` sends that payload and hands back the new
// id, which `set_status` and `status_of` then take. Refusals are checked by comparing a `snapshot`
// taken after the setup with one taken after the refused call, so status changes made as setup
// must come before the first snapshot. Conversion is the one step here expected to move stock and
// create a purchase.
class PurchaseOrdersTest : public PurchasingTest {
protected:
    // `line_total` is worked out from the arguments, so 10 at 20 with 36 GST gives 236. `gst_rate`
    // stays 18 whatever `gst_amount` is, and the two need not agree. `hsn_code` is left out
    // altogether when not given, which is how the tests get a line stored without one.
    static Json item(std::int64_t product_id, const std::string& name, double quantity, double unit_price,
                     double gst_amount = 0, std::optional<std::string> hsn = std::nullopt) {
        Json j = {{"product_id", product_id},
                  {"product_name", name},
                  {"quantity", quantity},
                  {"unit_price", unit_price},
                  {"gst_rate", 18},
                  {"gst_amount", gst_amount},
                  {"line_total", quantity * unit_price + gst_amount}};
        if (hsn) j["hsn_code"] = *hsn;
        return j;
    }
    // The header amounts are fixed at 200, 36 and 236 and don't follow the items, so a test that
    // cares about totals overwrites them or relies on the mismatch. `user` is read at call time,
    // so changing it affects later orders only. A party or status that isn't given leaves its key
    // out rather than sending null.
    Json order_data(const Json& items, std::optional<std::int64_t> party_id = std::nullopt,
                    std::optional<std::string> status = std::nullopt) {
        // A braced list holding a single Json value can turn into that value instead of an array
        // of one, depending on the compiler, hence the pass through `as_list`.
        Json data = {
            {"user_id", user}, {"subtotal", 200}, {"tax_amount", 36}, {"total", 236}, {"items", as_list(items)}};
        if (party_id) data["party_id"] = *party_id;
        if (status) data["status"] = *status;
        return data;
    }
    // Goes through the create command rather than SQL, so numbering and validation apply to each
    // order made here. A reply that isn't an integer gives 0 instead of an exception from `get`.
    std::int64_t order(const Json& items, std::optional<std::int64_t> party_id = std::nullopt,
                       std::optional<std::string> status = std::nullopt) {
        Json id = ok("purchase_orders_create", {{"data", order_data(items, party_id, status)}});
        return id.is_number_integer() ? id.get<std::int64_t>() : 0;
    }
    // Reads the column itself rather than the command's reply. An order that is gone gives
    // "<null>", which the deletion test relies on.
    std::string status_of(std::int64_t po) { return text("SELECT status FROM purchase_orders WHERE id = ?1", po); }
    // Uses the status command, which neither converts the order nor links a purchase to it.
    // "received" set this way is therefore a different state from "received" reached by
    // conversion.
    void set_status(std::int64_t po, const std::string& status) {
        ok("purchase_orders_update_status", {{"id", po}, {"status", status}});
    }
};

TEST_F(PurchaseOrdersTest, CreateAndReadBack) {
    auto rice = product("Rice", 3);
    auto kaveri = party("Kaveri Traders");
    conn().execute("UPDATE parties SET is_active = 0 WHERE id = ?1", kaveri);  // deleted later: name still shows
    // Product 77 has no row in the catalogue. The line must still be accepted, since it carries
    // its own name and price.
    Json data = order_data({item(rice, "Rice", 10, 20, 36, "1006"), item(77, "Not in catalogue", 1, 5)}, kaveri);
    data["notes"] = "deliver by noon";
    data["expected_date"] = "2026-12-24";
    Json id = ok("purchase_orders_create", {{"data", data}});
    ASSERT_TRUE(id.is_number_integer());

    // `call` is used here because the order of the keys is checked on the raw reply text. A parsed
    // object need not keep the order in which its keys were written.
    Reply r = call("purchase_orders_get_by_id", Json{{"id", id}});
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(written_keys(r.text),
              (std::vector<std::string>{"id", "po_number", "party_id", "party_name", "user_id", "items", "subtotal",
                                        "tax_amount", "total", "status", "notes", "expected_date", "purchase_date",
                                        "created_at", "updated_at", "converted_purchase_id",
                                        "converted_purchase_number", "converted_at"}));
    Json po = Json::parse(r.text);
    // The three conversion keys are present from the start and hold null until a purchase exists.
    for (const char* key : {"converted_purchase_id", "converted_purchase_number", "converted_at"})
        EXPECT_TRUE(po.at(key).is_null()) << key;
    EXPECT_EQ(po.at("po_number"), "PO-" + local_day() + "-0001");
    EXPECT_EQ(po.at("party_id"), kaveri);
    EXPECT_EQ(po.at("party_name"), "Kaveri Traders");
    EXPECT_EQ(po.at("user_id"), user);
    EXPECT_EQ(po.at("status"), "draft");
    EXPECT_EQ(po.at("notes"), "deliver by noon");
    EXPECT_EQ(po.at("expected_date"), "2026-12-24");
    ASSERT_EQ(po.at("items").size(), 2u);
    EXPECT_EQ(po.at("items")[0].at("hsn_code"), "1006");
    EXPECT_EQ(po.at("items")[1].at("hsn_code"), "");  // NULL reads back empty
    EXPECT_EQ(po.at("items")[1].at("product_id"), 77);
    EXPECT_DOUBLE_EQ(po.at("items")[0].at("gst_amount").get<double>(), 36);
    EXPECT_DOUBLE_EQ(stock(rice), 3);  // an order moves no stock

    // Without vendor, notes or date; with status received: no stock either.
    auto bare = order(Json::array(), std::nullopt, "received");
    Json b = ok("purchase_orders_get_by_id", {{"id", bare}});
    // A missing party reads back as 0 and an empty name, and missing notes as an empty string, but
    // a missing date stays null.
    EXPECT_EQ(b.at("party_id"), 0);
    EXPECT_EQ(b.at("party_name"), "");
    EXPECT_EQ(b.at("notes"), "");
    EXPECT_TRUE(b.at("expected_date").is_null());
    EXPECT_EQ(b.at("items"), Json::array());
    EXPECT_EQ(b.at("status"), "received");
    EXPECT_EQ(rows("purchases"), 0);

    // Reading an unknown id succeeds with null, whereas updating or deleting one is an error.
    EXPECT_TRUE(ok("purchase_orders_get_by_id", {{"id", 999}}).is_null());
}

// Each case must leave both tables empty, whichever stage rejects it. The valid order at the end
// then gets 0001: four failed attempts before it have used up no number.
TEST_F(PurchaseOrdersTest, CreateFailuresStoreNothingAndKeepTheNumber) {
    auto rice = product("Rice");
    struct Case {
        const char* what;
        Json data;
        const char* error;  // contained in the failure text
    };
    Json bad_status = order_data({item(rice, "Rice", 1, 1)}, std::nullopt, "shipped");
    Json bad_party = order_data({item(rice, "Rice", 1, 1)}, 4242);
    Json no_user = order_data({item(rice, "Rice", 1, 1)});
    no_user.erase("user_id");
    // The first line is valid and only the second lacks its amounts, so a header or first line
    // stored before the failure would show up in the row counts.
    Json bad_line = order_data({item(rice, "Rice", 1, 1), {{"product_id", rice}, {"product_name", "Rice"}}});
    const std::vector<Case> cases = {
        {"status outside the five", bad_status, "CHECK constraint failed"},
        {"party that does not exist", bad_party, "FOREIGN KEY constraint failed"},
        {"no user_id", no_user, "missing field `user_id`"},
        {"a line without its amounts", bad_line, "missing field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(err("purchase_orders_create", {{"data", c.data}}).find(c.error), std::string::npos);
        EXPECT_EQ(rows("purchase_orders"), 0);
        EXPECT_EQ(rows("purchase_order_items"), 0);
    }
    auto id = order({item(rice, "Rice", 1, 1)});
    EXPECT_EQ(text("SELECT po_number FROM purchase_orders WHERE id = ?1", id), "PO-" + local_day() + "-0001");
}

TEST_F(PurchaseOrdersTest, UpdateReplacesHeaderAndLinesButNotStatusOrUser) {
    auto rice = product("Rice");
    auto dal = product("Dal");
    auto kaveri = party("Kaveri Traders");
    auto po = order({item(rice, "Rice", 1, 10), item(dal, "Dal", 2, 20)}, kaveri);
    set_status(po, "confirmed");
    const auto other = sign_in_as("admin");
    const auto number = text("SELECT po_number FROM purchase_orders WHERE id = ?1", po);

    // The lines come back in the order of the new list, Dal before Rice, the reverse of the
    // original. Status "sent" and the other user's id are in the payload precisely because the
    // update must ignore both.
    Json data = order_data({item(dal, "Dal", 5, 21), item(rice, "Rice", 3, 11, 0, "1006")}, std::nullopt, "sent");
    data["user_id"] = other;
    // 5 × 21 + 3 × 11 = 138, which also differs from the default 200, so an update that kept the
    // old header would be noticed.
    data["subtotal"] = 138;
    ok("purchase_orders_update", {{"id", po}, {"data", data}});

    Json after = ok("purchase_orders_get_by_id", {{"id", po}});
    EXPECT_EQ(after.at("status"), "confirmed");
    EXPECT_EQ(after.at("user_id"), user);
    EXPECT_EQ(after.at("po_number"), number);
    EXPECT_EQ(after.at("party_id"), 0);  // a null party clears it
    EXPECT_DOUBLE_EQ(after.at("subtotal").get<double>(), 138);
    ASSERT_EQ(after.at("items").size(), 2u);
    EXPECT_EQ(after.at("items")[0].at("product_name"), "Dal");
    EXPECT_EQ(after.at("items")[1].at("hsn_code"), "1006");

    // An empty list is a valid update and removes the lines. Counting the whole table works
    // because this test has only one order.
    ok("purchase_orders_update", {{"id", po}, {"data", order_data(Json::array())}});
    EXPECT_EQ(ok("purchase_orders_get_by_id", {{"id", po}}).at("items"), Json::array());
    EXPECT_EQ(rows("purchase_order_items"), 0);
}

// What each status allows, refusals first and nothing changed by them.
TEST_F(PurchaseOrdersTest, EditAndDeleteFollowTheStatus) {
    auto rice = product("Rice");
    struct Case {
        const char* status;
        const char* update_error;  // "" = allowed
        const char* delete_error;
    };
    const std::vector<Case> cases = {
        {"draft", "", ""},
        {"sent", "", ""},
        {"confirmed", "", ""},
        {"received", "A received purchase order cannot be edited", "A received purchase order cannot be deleted"},
        {"cancelled", "A cancelled purchase order cannot be edited", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto po = order({item(rice, "Rice", 1, 10)});
        set_status(po, c.status);
        // Taken after `set_status`, since that call itself changes the order and would make the
        // comparison fail.
        const std::string before = snapshot();
        Json data = order_data({item(rice, "Rice", 4, 10)});
        // Tests the first character: "" begins with the terminating zero and so counts as allowed.
        if (*c.update_error) {
            EXPECT_EQ(err("purchase_orders_update", {{"id", po}, {"data", data}}), c.update_error);
            EXPECT_EQ(snapshot(), before);
        } else {
            ok("purchase_orders_update", {{"id", po}, {"data", data}});
            EXPECT_EQ(status_of(po), c.status);
        }
        if (*c.delete_error) {
            EXPECT_EQ(err("purchase_orders_delete", {{"id", po}}), c.delete_error);
            EXPECT_EQ(status_of(po), c.status);
        } else {
            ok("purchase_orders_delete", {{"id", po}});
            EXPECT_EQ(status_of(po), "<null>");
            // Limited to this order because the received one from the previous case can't be
            // deleted and keeps its line. A count over the whole table would give 1 in the
            // cancelled case.
            EXPECT_EQ(
                db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM purchase_order_items WHERE po_id = ?1", po),
                0);
        }
    }
    EXPECT_EQ(err("purchase_orders_update", {{"id", 999}, {"data", order_data(Json::array())}}),
              "Purchase order not found");
    EXPECT_EQ(err("purchase_orders_delete", {{"id", 999}}), "Purchase order not found");

    // Out of received by hand: editable and deletable again.
    auto po = order({item(rice, "Rice", 1, 10)});
    set_status(po, "received");
    set_status(po, "draft");
    ok("purchase_orders_update", {{"id", po}, {"data", order_data(Json::array())}});
    ok("purchase_orders_delete", {{"id", po}});
}

TEST_F(PurchaseOrdersTest, StatusChangeAcceptsExactlyTheFiveWords) {
    auto po = order(Json::array());
    const std::string before = snapshot();
    // Matching is exact: a capital letter or a trailing space is enough for refusal, and the word
    // is quoted back unchanged in the message.
    for (const char* word : {"Draft", "", "shipped", "received ", "RECEIVED"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(err("purchase_orders_update_status", {{"id", po}, {"status", word}}),
                  fmt::format("Unknown status '{}'", word));
        // An unknown order gives the same error, so a bad word is reported whether or not the id
        // exists.
        EXPECT_EQ(err("purchase_orders_update_status", {{"id", 999}, {"status", word}}),
                  fmt::format("Unknown status '{}'", word));
    }
    EXPECT_EQ(snapshot(), before);

    // No transition rule; a missing id is no failure; received moves nothing.
    for (const char* word : {"cancelled", "confirmed", "sent", "draft", "received"}) {
        set_status(po, word);
        EXPECT_EQ(status_of(po), word);
    }
    EXPECT_TRUE(ok("purchase_orders_update_status", {{"id", 999}, {"status", "sent"}}).is_null());
    EXPECT_EQ(rows("purchases"), 0);
    // The link to a purchase stays NULL, which COALESCE turns into "none". Only conversion fills
    // it in.
    EXPECT_EQ(text("SELECT COALESCE(converted_purchase_id, 'none') FROM purchase_orders WHERE id = ?1", po), "none");
}

TEST_F(PurchaseOrdersTest, ListFiltersByExactStatusNewestFirst) {
    auto a = order(Json::array());
    auto b = order(Json::array(), std::nullopt, "sent");
    auto c = order(Json::array());
    set_status(c, "confirmed");
    // Orders created within the same second would tie on `created_at`. Building the day from the
    // id spreads them out, so id 2 gets 2026-01-02; this gives valid dates only for single-digit
    // ids.
    conn().execute("UPDATE purchase_orders SET created_at = '2026-01-0' || id || ' 10:00:00'");
    struct Case {
        Json args;
        std::vector<std::int64_t> ids;
    };
    // No status, null and "" all mean no filter. An unknown word gives an empty list rather than
    // the error a status change would give. The last value would match every row if it were pasted
    // into the SQL text, so an empty result shows it is compared as plain text.
    const std::vector<Case> cases = {
        {Json::object(), {c, b, a}},      {{{"status", nullptr}}, {c, b, a}}, {{{"status", ""}}, {c, b, a}},
        {{{"status", "confirmed"}}, {c}}, {{{"status", "closed"}}, {}},       {{{"status", "' OR ''='"}}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.args.dump());
        std::vector<std::int64_t> ids;
        for (const auto& row : ok("purchase_orders_get_all", k.args)) ids.push_back(row.at("id").get<std::int64_t>());
        EXPECT_EQ(ids, k.ids);
    }
}

// A direct purchase stores its date as local time; one made from an order
// does too, so the column and the purchases' day filter hold one time base.
TEST_F(PurchaseOrdersTest, ConvertedPurchaseDateIsLocalTime) {
    auto rice = product("Rice");
    // One zone is ahead of UTC and one behind, and neither ever has a zero offset, so local and
    // UTC text can't match by chance.
    for (const char* name : {"Asia/Kolkata", "America/New_York"}) {
        SCOPED_TRACE(name);
        // Must be in place before the conversion, because the purchase date is written at that
        // moment. SQLite's 'localtime' below also follows the process's time zone.
        ScopedTz zone(name);
        // A new order for each zone, since an order can be converted only once.
        Json id = ok("purchase_orders_convert_to_purchase", {{"id", order({item(rice, "Rice", 1, 10)})}, {"userId", user}});
        ASSERT_TRUE(id.is_number_integer());
        const auto purchase = id.get<std::int64_t>();
        // created_at is the same moment as UTC text.
        const auto date = text("SELECT purchase_date FROM purchases WHERE id = ?1", purchase);
        EXPECT_EQ(date, text("SELECT datetime(created_at, 'localtime') FROM purchases WHERE id = ?1", purchase));
        EXPECT_NE(date, text("SELECT created_at FROM purchases WHERE id = ?1", purchase));

        // The first ten characters are the local day. At 20:00 UTC it is already 01:30 the next
        // day in Kolkata, and the purchase has to be listed under that next day.
        const std::string day = date.substr(0, 10);
        bool listed = false;
        for (const auto& row : ok("purchases_get_all", {{"from", day}, {"to", day}}))
            listed = listed || row.at("id") == purchase;
        EXPECT_TRUE(listed);
    }
}

TEST_F(PurchaseOrdersTest, ConversionMakesAPurchaseFromTheOrder) {
    auto rice = product("Rice", 5, true, 30);
    auto loose = product("Loose tea", 1, false, 70);
    auto kaveri = party("Kaveri Traders");
    // Totals that are not the sum of the lines are copied as they are.
    conn().execute("UPDATE products SET unit = 'kg' WHERE id = ?1", rice);
    // The lines add up to 320 + 150 = 470 before GST, while the header says 200. The purchase must
    // show 200 and 236, which proves that nothing is recalculated.
    auto po = order({item(rice, "Rice", 10, 32, 57.6, "1006"), item(loose, "Loose tea", 2, 75, 13.5)}, kaveri);
    conn().execute("UPDATE purchase_orders SET notes = 'gate 2' WHERE id = ?1", po);
    const auto creator = user;
    // Creator and receiver are different users so that the checks can tell them apart: the
    // purchase and its stock movements belong to the receiver, while the order keeps its creator.
    const auto receiver = sign_in_as("admin");

    Json id = ok("purchase_orders_convert_to_purchase", {{"id", po}, {"userId", receiver}});
    ASSERT_TRUE(id.is_number_integer());
    const auto purchase_id = id.get<std::int64_t>();

    Json detail = ok("purchases_get_by_id", {{"id", purchase_id}});
    EXPECT_EQ(detail.at("purchase_number"), "PUR-" + local_day() + "-0001");
    EXPECT_EQ(detail.at("supplier_name"), "Kaveri Traders");
    EXPECT_EQ(detail.at("user_id"), receiver);
    EXPECT_DOUBLE_EQ(detail.at("subtotal").get<double>(), 200);
    EXPECT_DOUBLE_EQ(detail.at("total").get<double>(), 236);
    EXPECT_EQ(detail.at("notes"), "gate 2");
    ASSERT_EQ(detail.at("items").size(), 2u);
    EXPECT_DOUBLE_EQ(detail.at("items")[0].at("gst_amount").get<double>(), 57.6);
    // Order lines carry no unit, so "kg" here can only have come from the product.
    EXPECT_EQ(detail.at("items")[0].at("unit"), "kg");
    EXPECT_EQ(detail.at("items")[1].at("unit"), "pcs");
    EXPECT_EQ(text("SELECT hsn_code FROM purchase_items WHERE purchase_id = ?1 ORDER BY id DESC", purchase_id),
              "");  // "" rather than NULL
    // The purchase date is the database's UTC time.
    EXPECT_EQ(text("SELECT purchase_date = created_at FROM purchases WHERE id = ?1", purchase_id), "1");

    // Stock is 5 + 10 = 15. The cost becomes the order's unit price of 32 without GST, not a
    // weighted average, which would be about 31.33.
    EXPECT_DOUBLE_EQ(stock(rice), 15);
    EXPECT_DOUBLE_EQ(cost(rice), 32);
    EXPECT_DOUBLE_EQ(stock(loose), 3);
    EXPECT_DOUBLE_EQ(cost(loose), 75);
    // One movement for each order line, both pointing at the purchase rather than the order.
    EXPECT_EQ(db::query_value<std::int64_t>(conn(),
                                            "SELECT COUNT(*) FROM inventory_movements WHERE type = 'purchase' AND "
                                            "reference_id = ?1 AND user_id = ?2",
                                            purchase_id, receiver),
              2);

    Json after = ok("purchase_orders_get_by_id", {{"id", po}});
    EXPECT_EQ(after.at("status"), "received");
    EXPECT_EQ(after.at("user_id"), creator);
    EXPECT_EQ(after.at("items").size(), 2u);
    EXPECT_EQ(text("SELECT converted_purchase_id FROM purchase_orders WHERE id = ?1", po), std::to_string(purchase_id));
    // The order names the purchase it became, in the list as well.
    EXPECT_EQ(after.at("converted_purchase_id"), purchase_id);
    EXPECT_EQ(after.at("converted_purchase_number"), detail.at("purchase_number"));
    EXPECT_EQ(after.at("converted_at"), text("SELECT created_at FROM purchases WHERE id = ?1", purchase_id));
    Json listed = ok("purchase_orders_get_all", {{"status", "received"}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].at("converted_purchase_number"), detail.at("purchase_number"));

    // An order without a vendor gives a walk-in purchase; draft converts too.
    user = receiver;
    auto plain = order({item(rice, "Rice", 1, 30)});
    auto walk_in = ok("purchase_orders_convert_to_purchase", {{"id", plain}, {"userId", receiver}});
    EXPECT_TRUE(ok("purchases_get_by_id", {{"id", walk_in}}).at("supplier_id").is_null());
    // The second purchase of the day gets 0002. Purchases count separately from orders.
    EXPECT_EQ(ok("purchases_get_by_id", {{"id", walk_in}}).at("purchase_number"), "PUR-" + local_day() + "-0002");
}

// The refusals in the order they are checked; none changes anything.
// A converted order stays read-only whatever its status is set to after.
TEST_F(PurchaseOrdersTest, AConvertedOrderCannotBeEditedOrDeleted) {
    auto rice = product("Rice", 0);
    auto po = order({item(rice, "Rice", 7, 10)});
    ok("purchase_orders_convert_to_purchase", {{"id", po}, {"userId", user}});
    for (const char* status : {"draft", "confirmed", "cancelled"}) {
        SCOPED_TRACE(status);
        set_status(po, status);
        const std::string before = snapshot();
        // The quantity of 700 is chosen to stand out: had the update gone through, the sum at the
        // end would no longer be 7.
        EXPECT_EQ(err("purchase_orders_update", {{"id", po}, {"data", order_data({item(rice, "Rice", 700, 10)})}}),
                  "This purchase order has already been received");
        EXPECT_EQ(err("purchase_orders_delete", {{"id", po}}), "This purchase order has already been received");
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(number("SELECT SUM(quantity) FROM purchase_order_items WHERE po_id = ?1", po), 7);
    EXPECT_DOUBLE_EQ(stock(rice), 7);
}

TEST_F(PurchaseOrdersTest, ConversionRefusals) {
    auto rice = product("Rice", 5);
    // The two conversions in this setup each add 1 to the stock of 5, which is where the final 7
    // comes from. The refused attempts must add nothing.
    auto converted_then_reset = order({item(rice, "Rice", 1, 10)});
    ok("purchase_orders_convert_to_purchase", {{"id", converted_then_reset}, {"userId", user}});
    set_status(converted_then_reset, "confirmed");
    auto converted_then_cancelled = order({item(rice, "Rice", 1, 10)});
    ok("purchase_orders_convert_to_purchase", {{"id", converted_then_cancelled}, {"userId", user}});
    set_status(converted_then_cancelled, "cancelled");
    auto received_by_hand = order({item(rice, "Rice", 1, 10)});
    set_status(received_by_hand, "received");
    // Both cancelled and without lines, so the message shows which check comes first.
    auto cancelled_empty = order(Json::array());
    set_status(cancelled_empty, "cancelled");
    // Status "sent" keeps the cancelled and received checks out of the way, leaving the missing
    // lines as the only reason to refuse.
    auto empty = order(Json::array(), std::nullopt, "sent");

    struct Case {
        const char* what;
        std::int64_t id;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no such order", 999, "Purchase order not found"},
        {"received by a status change", received_by_hand, "This purchase order has already been received"},
        {"converted, then set back to confirmed", converted_then_reset,
         "This purchase order has already been received"},
        {"converted, then cancelled", converted_then_cancelled, "This purchase order has already been received"},
        {"cancelled is checked before the lines", cancelled_empty, "A cancelled purchase order cannot be received"},
        {"no lines", empty, "This purchase order has no line items"},
    };
    // One snapshot covers all the cases, as none of them may change anything.
    const std::string before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(err("purchase_orders_convert_to_purchase", {{"id", c.id}, {"userId", user}}), c.error);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(stock(rice), 7);
    // This order would be refused for having no lines, yet the missing argument is what gets
    // reported, so arguments are checked before the order is looked at.
    EXPECT_EQ(err("purchase_orders_convert_to_purchase", {{"id", empty}}).find("missing required key userId") !=
                  std::string::npos,
              true);
}

}  // namespace
}  // namespace corvello::testing
