// Every open bill kept in the back end: each user's counter bill with its
// revision, a sale of a kept bill charging exactly its lines, a table's
// status following its order, the moves between kept and held made whole,
// and a till naming an ended revision told how it ended.
#include "commands/passwords.hpp"
#include "sales_support.hpp"

#include <functional>


namespace corvello::testing {
namespace {

constexpr const char* kDiffers = "This bill differs from its kept order";

// A line of a bill as the till keeps it and as the sale carries it.
struct Line {
    std::int64_t product;
    double quantity;
    double price;
    double discount = 0;
};

class KeptBillsTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        rice = product("Rice", 100);
        dal = product("Dal", 100);
        soda = product("Soda", 100);
    }

    // The cart's text as the till keeps it (cartStateText), with a buyer.
    static std::string cart(const std::vector<Line>& lines, const Json& customer = nullptr) {
        Json items = Json::array();
        for (const auto& l : lines)
            items.push_back({{"product_id", l.product}, {"item_code", ""}, {"product_name", "P"},
                             {"unit_price", l.price}, {"gst_rate", 0}, {"cess_rate", 0}, {"quantity", l.quantity},
                             {"discount", l.discount}, {"notes", ""}});
        return Json{{"items", items}, {"discountAmount", 0}, {"discountType", "flat"}, {"notes", ""},
                    {"customer", customer}, {"isInterstate", false}}
            .dump();
    }
    // The sale of the lines as the payment dialog sends it (buildCreateSale).
    Json sale_of(const std::vector<Line>& lines) const {
        Json items = Json::array();
        double total = 0;
        for (const auto& l : lines) {
            const double amount = l.quantity * l.price - l.discount;
            total += amount;
            items.push_back({{"product_id", l.product}, {"product_name", "P"}, {"quantity", l.quantity},
                             {"unit_price", l.price}, {"discount", l.discount}, {"taxable_amount", amount},
                             {"line_total", amount}});
        }
        return sale(items, total);
    }

    Reply keep_counter(Json revision, std::optional<std::string> items, Json party = nullptr) {
        Json data = {{"revision", revision}, {"customer_id", party}};
        if (items) data["items_json"] = *items;
        return call("counter_bill_keep", {{"data", data}});
    }
    std::int64_t kept_counter(Json revision, const std::string& items, Json party = nullptr) {
        Reply r = keep_counter(revision, items, party);
        EXPECT_TRUE(r.ok) << r.text;
        return r.ok ? Json::parse(r.text).get<std::int64_t>() : 0;
    }
    // The refusal as the bridges send it.
    static Json wire(const Reply& r) {
        EXPECT_FALSE(r.ok) << r.text;
        return Json::parse(r.rejection_json());
    }
    static Json refusal(const std::string& message, const std::string& reason,
                        std::optional<std::string> invoice = std::nullopt) {
        Json j = {{"message", message}, {"reason", reason}};
        if (invoice) j["invoice_number"] = *invoice;
        return j;
    }

    // Everything a refused call must leave as it was.
    std::string records() {
        const std::string next = ok("sales_get_next_invoice");
        return db::query_value<std::string>(
                   conn(),
                   "SELECT (SELECT count(*) FROM sales) || '/' || (SELECT count(*) FROM sale_items) || '/' || "
                   "(SELECT count(*) FROM inventory_movements) || '/' || "
                   "(SELECT coalesce(group_concat(id || ':' || coalesce(table_id, '-') || ':' || "
                   "coalesce(counter_user_id, '-') || ':' || label || ':' || items_json, '|'), '') FROM held_bills) "
                   "|| '/' || (SELECT coalesce(group_concat(revision || ending, ','), '') FROM bill_endings) || '/' "
                   "|| (SELECT coalesce(group_concat(status, ','), '') FROM tables_restaurant)")
                   .value_or("") +
               "/" + next;
    }
    std::string status_of(std::int64_t table) {
        return value<std::string>("SELECT status FROM tables_restaurant WHERE id = ?1", table);
    }

    std::int64_t rice = 0, dal = 0, soda = 0;
};

// One login on two tills shares one counter bill; a save from a revision that
// is no longer kept is refused with its reason and writes nothing.
TEST_F(KeptBillsTest, CounterBillIsKeptPerUserWithItsRevision) {
    const std::string first_till = *session_token;
    conn().execute("INSERT INTO sessions (user_id, token, expires_at) VALUES (?1, 'second-till', "
                   "datetime('now', '+1 day'))",
                   user);
    EXPECT_TRUE(ok("counter_bill_get").is_null());
    const auto r1 = kept_counter(nullptr, cart({{rice, 1, 10}}));

    session_token = "second-till";
    const Json bill = ok("counter_bill_get");
    EXPECT_EQ(bill["id"], r1);
    EXPECT_EQ(bill["user_id"], user);
    EXPECT_EQ(bill["items_json"], cart({{rice, 1, 10}}));
    EXPECT_TRUE(ok("held_bills_get_all").empty()) << "an open counter bill is no held bill";
    const auto r2 = kept_counter(r1, cart({{rice, 1, 10}, {dal, 2, 40}}));
    EXPECT_GT(r2, r1);

    session_token = first_till;
    const std::string before = records();
    EXPECT_EQ(wire(keep_counter(r1, cart({{rice, 3, 10}}))),
              refusal("This bill was changed at another till", "changed"));
    EXPECT_EQ(wire(keep_counter(nullptr, cart({{rice, 3, 10}}))),
              refusal("This bill was changed at another till", "changed"));
    EXPECT_EQ(records(), before);
    EXPECT_EQ(ok("counter_bill_get")["items_json"], cart({{rice, 1, 10}, {dal, 2, 40}}));

    // Another user keeps a bill of their own.
    sign_in_as("cashier", "ravi");
    EXPECT_TRUE(ok("counter_bill_get").is_null());
    const auto ravi_bill = kept_counter(nullptr, cart({{soda, 1, 20}}));
    EXPECT_EQ(ok("counter_bill_get")["id"], ravi_bill);

    // Emptied: nothing is kept, and a till still at the old revision hears it.
    session_token = first_till;
    EXPECT_TRUE(ok("counter_bill_keep", {{"data", {{"revision", r2}}}}).is_null());
    EXPECT_TRUE(ok("counter_bill_get").is_null());
    EXPECT_EQ(wire(keep_counter(r2, cart({{rice, 1, 10}}))),
              refusal("This bill was deleted at another till", "deleted"));
    EXPECT_EQ(count("held_bills"), 1);
}

// A sale of a kept bill carries exactly its lines: any other sale is refused
// and stores nothing (no sale, line, stock movement or invoice number, and
// the kept bill untouched). Money rounded apart by half a paisa is the same.
TEST_F(KeptBillsTest, SaleOfAKeptBillChargesExactlyItsLines) {
    const std::vector<Line> kept = {{rice, 2, 10}, {dal, 0.5, 42.5, 1.25}};
    struct Case {
        const char* what;
        std::vector<Line> sold;
    };
    const std::vector<Case> refused = {
        {"a quantity changed", {{rice, 3, 10}, {dal, 0.5, 42.5, 1.25}}},
        {"a quantity changed in the third decimal", {{rice, 2, 10}, {dal, 0.501, 42.5, 1.25}}},
        {"a price changed by more than half a paisa", {{rice, 2, 10.006}, {dal, 0.5, 42.5, 1.25}}},
        {"a line discount changed", {{rice, 2, 10}, {dal, 0.5, 42.5, 0}}},
        {"a line left out", {{rice, 2, 10}}},
        {"a line added", {{rice, 2, 10}, {dal, 0.5, 42.5, 1.25}, {soda, 1, 20}}},
        {"another product", {{rice, 2, 10}, {soda, 0.5, 42.5, 1.25}}},
        {"a line twice instead of two", {{rice, 2, 10}, {rice, 2, 10}}},
        {"no lines", {}},
    };
    const std::vector<Line> same = {{dal, 0.5004, 42.504, 1.2549}, {rice, 2, 9.996}};

    for (const bool at_table : {true, false}) {
        SCOPED_TRACE(at_table ? "a table's order" : "the counter's bill");
        const auto t = table(at_table ? "G2" : "unused", "vacant");
        const auto revision = at_table ? keep(t, std::nullopt, cart(kept)) : kept_counter(nullptr, cart(kept));
        auto sale_for = [&](const std::vector<Line>& lines) {
            Json data = sale_of(lines);
            if (at_table) {
                data["table_id"] = t;
                data["table_revision"] = revision;
            } else {
                data["counter_revision"] = revision;
            }
            return Json{{"data", data}};
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.what);
            const std::string before = records();
            EXPECT_EQ(wire(call("sales_create", sale_for(c.sold))), refusal(kDiffers, "changed"));
            EXPECT_EQ(records(), before);
        }

        const Json sold = ok("sales_create", sale_for(same));
        const std::string invoice = sold["invoice_number"];
        EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE id = ?1", revision), 0);
        EXPECT_EQ(value<std::string>("SELECT ending || ':' || sale_id || ':' || invoice_number FROM bill_endings "
                                     "WHERE revision = ?1",
                                     revision),
                  "charged:" + sold["id"].dump() + ":" + invoice);
        if (at_table) EXPECT_EQ(status_of(t), "vacant");
        else EXPECT_TRUE(ok("counter_bill_get").is_null());

        // Charged once only, and a till still at the revision is told the number.
        const std::string before = records();
        const Json again = wire(call("sales_create", sale_for(same)));
        EXPECT_EQ(again["reason"], "charged");
        EXPECT_EQ(again["invoice_number"], invoice);
        EXPECT_EQ(records(), before);
    }
}

// A sale naming no counter revision leaves the user's counter bill alone.
TEST_F(KeptBillsTest, SaleNamingNoCounterRevisionLeavesTheCounterBill) {
    const auto r = kept_counter(nullptr, cart({{rice, 1, 10}}));
    create(sale_of({{soda, 1, 20}}));
    EXPECT_EQ(ok("counter_bill_get")["id"], r);
    Json both = sale_of({{rice, 1, 10}});
    both["table_id"] = table("T1", "vacant");
    both["counter_revision"] = r;
    EXPECT_EQ(err("sales_create", {{"data", both}}), "A sale charges a table's order or the counter's bill, not both");
    EXPECT_EQ(count("sales"), 1);
}

// A kept order whose lines cannot be read (kept by an older till) is charged
// as the page sends it, and taken.
TEST_F(KeptBillsTest, UnreadableKeptLinesAreChargedAsSent) {
    const std::vector<std::string> texts = {
        "{\"items\":[2]}", "not json", "[]", "{\"items\":[{\"product_id\":1}]}", "{\"items\":{}}", "{}",
        "{\"items\":[{\"product_id\":1,\"quantity\":\"2\",\"unit_price\":10}]}"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const auto t = table("T" + std::to_string(count("tables_restaurant")), "vacant");
        const auto revision = keep(t, std::nullopt, text);
        Json data = sale_of({{soda, 1, 20}});
        data["table_id"] = t;
        data["table_revision"] = revision;
        create(data);
        EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE table_id = ?1", t), 0);
    }
    EXPECT_EQ(count("sales"), static_cast<std::int64_t>(texts.size()));
}

// A table's status follows its order in the same transaction as the order:
// occupied while one is kept, vacant when it is charged or deleted, and a
// reserved table with no order stays reserved.
TEST_F(KeptBillsTest, TableStatusFollowsItsOrder) {
    const auto g2 = table("G2", "vacant");
    const auto r1 = keep(g2);
    EXPECT_EQ(status_of(g2), "occupied");
    EXPECT_EQ(err("tables_update_status", {{"id", g2}, {"status", "vacant"}}),
              "This table has an open order: charge or delete it first");
    EXPECT_EQ(status_of(g2), "occupied");

    EXPECT_TRUE(ok("held_bills_keep_for_table",
                   {{"data", {{"table_id", g2}, {"label", "G2"}, {"user_id", user}, {"revision", r1}}}})
                    .is_null());
    EXPECT_EQ(status_of(g2), "vacant");

    const auto r2 = keep(g2);
    ok("held_bills_delete", {{"id", r2}});
    EXPECT_EQ(status_of(g2), "vacant");

    // A till still on the table after a charge adds a dish: the table is taken again.
    const auto r3 = keep(g2, std::nullopt, cart({{rice, 1, 10}}));
    Json data = sale_of({{rice, 1, 10}});
    data["table_id"] = g2;
    data["table_revision"] = r3;
    create(data);
    EXPECT_EQ(status_of(g2), "vacant");
    keep(g2, std::nullopt, cart({{soda, 1, 20}}));
    EXPECT_EQ(status_of(g2), "occupied");

    const auto r5 = table("R5", "reserved");
    const auto kept = keep(r5);
    EXPECT_EQ(status_of(r5), "occupied");
    ok("tables_update_status", {{"id", r5}, {"status", "reserved"}});
    ok("held_bills_delete", {{"id", kept}});
    EXPECT_EQ(status_of(r5), "reserved");
    const auto again = keep(r5);
    ok("tables_update_status", {{"id", r5}, {"status", "reserved"}});
    ok("held_bills_keep_for_table",
       {{"data", {{"table_id", r5}, {"label", "R5"}, {"user_id", user}, {"revision", again}}}});
    EXPECT_EQ(status_of(r5), "reserved");
    ok("tables_update_status", {{"id", r5}, {"status", "vacant"}});
    EXPECT_EQ(status_of(r5), "vacant");

    // An older caller's bill made for a table takes the table too.
    ok("held_bills_create", {{"data", {{"label", "R5"}, {"user_id", user}, {"table_id", r5}, {"items_json", "{}"}}}});
    EXPECT_EQ(status_of(r5), "occupied");
}

// A table sale of any status takes the order it names, so the same revision
// is never charged twice through the command.
TEST_F(KeptBillsTest, NonCompletedTableSaleTakesTheOrder) {
    for (const char* status : {"pending", "preparing", "held"}) {
        SCOPED_TRACE(status);
        const auto t = table(std::string("T-") + status, "vacant");
        const auto revision = keep(t, std::nullopt, cart({{rice, 1, 10}}));
        Json data = sale_of({{rice, 1, 10}});
        data["table_id"] = t;
        data["table_revision"] = revision;
        data["status"] = status;
        const std::string invoice = create(data)["invoice_number"];
        EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE table_id = ?1", t), 0);
        EXPECT_EQ(status_of(t), "vacant");
        EXPECT_EQ(wire(call("sales_create", {{"data", data}})),
                  refusal("This table's order was already charged at another till", "charged", invoice));
    }
}

// A till naming an ended revision hears how it ended, on the wire: replaced,
// charged (with the invoice, also through later replacements), deleted,
// resumed, held.
TEST_F(KeptBillsTest, EndedRevisionSaysHowItEnded) {
    const auto t = table("G2", "vacant");
    auto keep_from = [&](Json revision) {
        return call("held_bills_keep_for_table",
                    {{"data", {{"table_id", t}, {"label", "G2"}, {"user_id", user}, {"revision", revision},
                               {"items_json", cart({{rice, 1, 10}})}}}});
    };
    const auto r1 = keep(t, std::nullopt, cart({{rice, 1, 10}}));
    const auto r2 = keep(t, r1, cart({{rice, 1, 10}}));
    EXPECT_EQ(wire(keep_from(r1)), refusal("This table's order was changed at another till", "changed"));
    EXPECT_EQ(wire(keep_from(nullptr)), refusal("This table's order was changed at another till", "changed"));
    Json data = sale_of({{rice, 1, 10}});
    data["table_id"] = t;
    data["table_revision"] = r2;
    const std::string invoice = create(data)["invoice_number"];
    const Json charged = refusal("This table's order was already charged at another till", "charged", invoice);
    EXPECT_EQ(wire(keep_from(r2)), charged);
    EXPECT_EQ(wire(keep_from(r1)), charged) << "a till two saves behind was charged all the same";
    const auto r4 = keep(t, std::nullopt, cart({{soda, 1, 20}}));
    EXPECT_EQ(wire(keep_from(r1)), charged) << "a new order on the table does not hide the charge";
    ok("held_bills_delete", {{"id", r4}});
    EXPECT_EQ(wire(keep_from(r4)), refusal("This table's order was deleted at another till", "deleted"));

    // Held bills: taken, deleted.
    auto held = [&] {
        return ok("held_bills_create", {{"data", {{"label", "Bill"}, {"user_id", user}, {"items_json", "{}"}}}})
            .get<std::int64_t>();
    };
    const auto h1 = held();
    ok("held_bills_take", {{"id", h1}});
    const Json resumed = refusal("This bill was already resumed at another till", "resumed");
    EXPECT_EQ(wire(call("held_bills_take", {{"id", h1}})), resumed);
    EXPECT_EQ(wire(call("held_bills_resume", {{"data", {{"id", h1}, {"counter_revision", nullptr}}}})), resumed);
    EXPECT_EQ(wire(call("held_bills_take", {{"id", 98765}})), resumed);
    const auto h2 = held();
    ok("held_bills_delete", {{"id", h2}});
    const Json deleted = refusal("This bill was deleted at another till", "deleted");
    EXPECT_EQ(wire(call("held_bills_take", {{"id", h2}})), deleted);
    EXPECT_EQ(wire(call("held_bills_resume", {{"data", {{"id", h2}, {"counter_revision", nullptr}}}})), deleted);
    EXPECT_EQ(err("held_bills_resume", {{"data", {{"id", keep(table("T9", "vacant"))}, {"counter_revision", nullptr}}}}),
              "This bill is a table's order: open the table to charge it");

    // The counter's bill: held.
    const auto c1 = kept_counter(nullptr, cart({{rice, 1, 10}}));
    ok("held_bills_hold_counter", {{"data", {{"revision", c1}, {"label", "Asha 10:05"}}}});
    EXPECT_EQ(wire(keep_counter(c1, cart({{rice, 2, 10}}))), refusal("This bill was held at another till", "held"));
    EXPECT_EQ(wire(call("held_bills_hold_counter", {{"data", {{"revision", c1}, {"label", "again"}}}})),
              refusal("This bill was held at another till", "held"));
    EXPECT_EQ(err("held_bills_hold_counter", {{"data", {{"revision", nullptr}, {"label", "x"}}}}),
              "There is no bill to hold");
}

// Hold and Resume are one transaction each: a refusal inside leaves every
// bill where it was, and a bill's customer and text travel with it.
TEST_F(KeptBillsTest, HoldAndResumeMoveWholeBillsWithTheirCustomer) {
    const auto meera = party("Meera Traders", "29ABCDE1234F1Z5");
    const Json buyer = {{"id", meera}, {"name", "Meera Traders"}, {"gstin", "29ABCDE1234F1Z5"}};
    const std::string text = cart({{rice, 2, 10}}, buyer);
    const auto r1 = kept_counter(nullptr, text, meera);
    const auto customer = value<std::int64_t>("SELECT customer_id FROM held_bills WHERE id = ?1", r1);
    EXPECT_EQ(value<std::string>("SELECT name || '/' || gstin FROM customers WHERE id = ?1", customer),
              "Meera Traders/29ABCDE1234F1Z5");
    EXPECT_EQ(ok("counter_bill_get")["customer_id"], customer);

    // Hold: the counter bill becomes a held bill, with its customer.
    const auto h = ok("held_bills_hold_counter", {{"data", {{"revision", r1}, {"label", "Meera, 10:05"}}}})
                       .get<std::int64_t>();
    EXPECT_TRUE(ok("counter_bill_get").is_null());
    const Json listed = ok("held_bills_get_all");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], h);
    EXPECT_EQ(listed[0]["label"], "Meera, 10:05");
    EXPECT_EQ(listed[0]["items_json"], text);
    EXPECT_EQ(listed[0]["customer_id"], customer);

    // Resume onto an empty counter: nothing parked, the customer kept.
    const Json resumed = ok("held_bills_resume", {{"data", {{"id", h}, {"counter_revision", nullptr}}}});
    EXPECT_TRUE(resumed["parked_id"].is_null());
    EXPECT_EQ(resumed["bill"]["items_json"], text);
    EXPECT_EQ(resumed["bill"]["customer_id"], customer);
    EXPECT_EQ(ok("counter_bill_get"), resumed["bill"]);
    EXPECT_TRUE(ok("held_bills_get_all").empty());
    const auto r2 = resumed["bill"]["id"].get<std::int64_t>();

    // A refused resume (the counter changed since this till read it) moves nothing.
    const auto other = ok("held_bills_create", {{"data", {{"label", "Walk-in"}, {"user_id", user},
                                                           {"items_json", cart({{soda, 1, 20}})}}}})
                           .get<std::int64_t>();
    std::string before = records();
    EXPECT_EQ(wire(call("held_bills_resume", {{"data", {{"id", other}, {"counter_revision", nullptr}}}})),
              refusal("This bill was changed at another till", "changed"));
    EXPECT_EQ(wire(call("held_bills_resume", {{"data", {{"id", other}, {"counter_revision", r1}}}})),
              refusal("This bill was held at another till", "held"));
    EXPECT_EQ(records(), before);

    // A refused hold moves nothing either.
    EXPECT_EQ(wire(call("held_bills_hold_counter", {{"data", {{"revision", r1}, {"label", "x"}}}}))["reason"], "held");
    EXPECT_EQ(records(), before);

    // Resume onto a kept counter bill: it is parked as "Auto-held", whole.
    const Json swapped = ok("held_bills_resume", {{"data", {{"id", other}, {"counter_revision", r2}}}});
    const auto parked = swapped["parked_id"].get<std::int64_t>();
    EXPECT_EQ(swapped["bill"]["items_json"], cart({{soda, 1, 20}}));
    const Json now_held = ok("held_bills_get_all");
    ASSERT_EQ(now_held.size(), 1u);
    EXPECT_EQ(now_held[0]["id"], parked);
    EXPECT_EQ(now_held[0]["label"], "Auto-held");
    EXPECT_EQ(now_held[0]["items_json"], text);
    EXPECT_EQ(now_held[0]["customer_id"], customer);
    EXPECT_EQ(wire(keep_counter(r2, text)), refusal("This bill was held at another till", "held"));
}

// A user who can no longer sign in leaves no counter bill out of reach: a
// deactivation or a password set by someone else holds it under the user's
// name and the local time. A user's own new password keeps it open.
TEST_F(KeptBillsTest, DeactivationOrPasswordResetHoldsTheCounterBill) {
    ScopedTz india("Asia/Kolkata");
    const auto admin = sign_in_as("admin", "boss");
    const std::string admin_token = *session_token;
    struct Case {
        const char* what;
        std::function<void(std::int64_t)> act;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"a password reset", [&](std::int64_t id) { ok("users_update", {{"id", id}, {"password", "new-secret-1"}}); },
         true},
        {"a deactivation", [&](std::int64_t id) { ok("users_update", {{"id", id}, {"isActive", false}}); }, true},
        {"users_delete", [&](std::int64_t id) { ok("users_delete", {{"id", id}}); }, true},
        {"a change of name only", [&](std::int64_t id) { ok("users_update", {{"id", id}, {"fullName", "Ravi K"}}); },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto cashier = sign_in_as("cashier", "ravi" + std::to_string(++n));
        const std::string text = cart({{rice, static_cast<double>(n), 10}});
        const auto revision = kept_counter(nullptr, text);
        session_token = admin_token;
        auto minute = [] {
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            localtime_r(&now, &tm);
            char buf[8];
            std::strftime(buf, sizeof buf, "%H:%M", &tm);
            return std::string(buf);
        };
        const std::string from = minute();
        c.act(cashier);
        const std::string to = minute();
        const auto held = db::query_value<std::string>(
            conn(), "SELECT label FROM held_bills WHERE items_json = ?1 AND counter_user_id IS NULL", text);
        EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE counter_user_id = ?1", cashier),
                  c.holds ? 0 : 1);
        if (c.holds) {
            ASSERT_TRUE(held.has_value());
            EXPECT_TRUE(*held == "Test cashier's bill, " + from || *held == "Test cashier's bill, " + to) << *held;
            EXPECT_EQ(value<std::string>("SELECT ending FROM bill_endings WHERE revision = ?1", revision), "held");
        } else {
            EXPECT_FALSE(held.has_value());
        }
    }
    // Your own new password keeps your bill where it is.
    const auto ravi = sign_in_as("cashier", "ravi-own");
    conn().execute("UPDATE users SET password_hash = ?1 WHERE id = ?2", *commands::hash_password("old-secret-1"), ravi);
    const auto own = kept_counter(nullptr, cart({{soda, 1, 20}}));
    ok("users_update", {{"id", ravi}, {"password", "new-secret-1"}, {"currentPassword", "old-secret-1"}});
    EXPECT_EQ(ok("counter_bill_get")["id"], own);
    (void)admin;
}

// Take reports an engine failure as that failure, never as a bill already
// resumed, and the bill stays.
TEST_F(KeptBillsTest, TakeReportsAnEngineFailureAsAFailure) {
    int failures = 0;
    for (std::int64_t n = 1;; ++n) {
        SCOPED_TRACE("failing engine call " + std::to_string(n));
        const auto id = ok("held_bills_create", {{"data", {{"label", "B"}, {"user_id", user}, {"items_json", "{}"}}}})
                            .get<std::int64_t>();
        db::fault::arm(n);
        Reply r = call("held_bills_take", {{"id", id}});
        const bool fired = db::fault::fired();
        db::fault::disarm();
        if (!fired) {
            EXPECT_TRUE(r.ok) << r.text;
            break;
        }
        if (r.ok) continue;
        ++failures;
        EXPECT_NE(r.text, "This bill was already resumed at another till");
        EXPECT_FALSE(r.reason.has_value()) << *r.reason;
        EXPECT_EQ(value<std::int64_t>("SELECT count(*) FROM held_bills WHERE id = ?1", id), 1);
        ok("held_bills_delete", {{"id", id}});
    }
    EXPECT_GT(failures, 0);
}

// A data folder from before counter bills opens, gains the column and the
// endings, keeps its bills, and works.
TEST_F(KeptBillsTest, OlderDataFolderIsUpgraded) {
    const auto t = table("G2", "occupied");
    const auto order = keep(t, std::nullopt, cart({{rice, 1, 10}}));
    const auto held =
        ok("held_bills_create", {{"data", {{"label", "Bill #1"}, {"user_id", user}, {"items_json", "{}"}}}})
            .get<std::int64_t>();
    // Back to the older shape: no counter column, no endings.
    conn().exec(R"sql(
        PRAGMA foreign_keys=OFF;
        CREATE TABLE held_bills_before (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            label TEXT NOT NULL,
            user_id INTEGER NOT NULL REFERENCES users(id),
            table_id INTEGER REFERENCES tables_restaurant(id),
            customer_id INTEGER REFERENCES customers(id),
            items_json TEXT NOT NULL,
            discount_amount REAL NOT NULL DEFAULT 0,
            discount_type TEXT DEFAULT 'flat',
            notes TEXT,
            created_at TEXT NOT NULL DEFAULT (datetime('now')));
        INSERT INTO held_bills_before SELECT id, label, user_id, table_id, customer_id, items_json,
            discount_amount, discount_type, notes, created_at FROM held_bills;
        DROP TABLE held_bills;
        ALTER TABLE held_bills_before RENAME TO held_bills;
        CREATE INDEX idx_held_bills_user ON held_bills(user_id);
        DROP TABLE bill_endings;
        PRAGMA foreign_keys=ON;
    )sql");
    state.reset();
    {
        auto old = db::Connection::open((dir.path() / "corvello.db").string(), SQLITE_OPEN_READWRITE);
        EXPECT_EQ(db::query_value<std::int64_t>(
                      old, "SELECT count(*) FROM pragma_table_info('held_bills') WHERE name = 'counter_user_id'"),
                  0);
    }
    state = std::make_unique<DbState>(db::open_database_at(dir.path() / "corvello.db"));

    EXPECT_EQ(value<std::int64_t>(
                  "SELECT count(*) FROM pragma_table_info('held_bills') WHERE name = 'counter_user_id' AND ?1", 1),
              1);
    EXPECT_EQ(ok("held_bills_get_all").size(), 2u);
    EXPECT_EQ(err("held_bills_take", {{"id", order}}), "This bill is a table's order: open the table to charge it");
    const auto counter = kept_counter(nullptr, cart({{dal, 1, 40}}));
    EXPECT_EQ(wire(keep_counter(nullptr, cart({{dal, 1, 40}})))["reason"], "changed");
    ok("held_bills_take", {{"id", held}});
    EXPECT_EQ(wire(call("held_bills_take", {{"id", held}}))["reason"], "resumed");
    Json data = sale_of({{rice, 1, 10}});
    data["table_id"] = t;
    data["table_revision"] = order;
    create(data);
    EXPECT_EQ(ok("counter_bill_get")["id"], counter);
    EXPECT_EQ(status_of(t), "vacant");
}

// The rejection as both bridges send it: a plain JSON string, or an object
// with the reason (and the invoice of a charge).
TEST(RefusalOnTheWireTest, ReasonTravelsBesideTheText) {
    EXPECT_EQ(Reply::reject("Plain \"failure\"").rejection_json(), "\"Plain \\\"failure\\\"\"");
    EXPECT_EQ(Json::parse(Reply::reject(fail_because("charged", "G2 \"paid\"", "INV-0009")).rejection_json()),
              Json({{"message", "G2 \"paid\""}, {"reason", "charged"}, {"invoice_number", "INV-0009"}}));
    EXPECT_EQ(Json::parse(Reply::reject(fail_because("deleted", "gone")).rejection_json()),
              Json({{"message", "gone"}, {"reason", "deleted"}}));
}

}  // namespace
}  // namespace corvello::testing
