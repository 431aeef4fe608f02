// Purchase returns (debit notes): goods of one purchase sent back to its
// vendor, within what remains returnable; and the lookup of one purchase
// with its lines, which the return wizard reads.
#include "commands/amounts.hpp"
#include "commands/document_lines.hpp"
#include "commands/document_numbers.hpp"
#include "commands/rows.hpp"
#include "commands/stock.hpp"
#include "dispatch/registry.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvello::commands {

namespace {

// Takes goods of a stored purchase back out of stock as numbered returns, and reads returns and
// single purchases for display. A create request passes its checks, is measured against sums of
// what was bought and already returned, is priced in memory, and then goes into one transaction
// that holds the header, the lines and a stock movement for each line. The reads fetch a header
// first and its lines with a second query, under the same database lock. The registration at the
// end ties the handlers to command names, access levels and argument names.
struct PurchaseReturnItemIn {
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::string> hsn_code;
    double quantity = 0;
    double unit_price = 0;
    // Both tax fields may be absent. A missing rate counts as 0, and a missing amount is worked
    // out from the rate; an amount that is given wins, even where it does not agree with the rate.
    std::optional<double> gst_rate;
    std::optional<double> gst_amount;
};
FIELDS(PurchaseReturnItemIn, product_id, product_name, hsn_code, QUANTITY(quantity), unit_price, gst_rate, gst_amount)

struct PurchaseReturn {
    std::int64_t id = 0;
    std::string return_number;
    std::int64_t purchase_id = 0;
    std::string purchase_number;
    // Creating a return stores the purchase's supplier_id here, and a null reads as 0. The name,
    // address and GSTIN are joined through the purchase's supplier instead, so they show that
    // supplier row as it is now.
    std::int64_t party_id = 0;
    std::string party_name;
    std::int64_t user_id = 0;
    std::string user_name;
    std::string reason;
    std::vector<StoredLine> items;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::string status;
    std::string created_at;
    std::optional<std::string> party_address;  // the vendor's, for the debit note
    std::optional<std::string> party_gstin;
};
FIELDS(PurchaseReturn, id, return_number, purchase_id, purchase_number, party_id, party_name, user_id, user_name,
       reason, items, subtotal, tax_amount, total, status, created_at, party_address, party_gstin)

// A quantity as a user reads it: the shortest decimal that reads back as the
// value, never an exponent, no fraction for a whole value.
std::string plain_number(double value) {
    if (value == 0) value = 0;  // no "-0"
    // Fixed notation grows with the exponent: the largest double has 309 digits before the point
    // and the smallest needs about 326 characters. 400 therefore holds every double with its sign,
    // which is why the result's error code is not looked at.
    char buf[400];
    // With no precision given, to_chars writes the shortest text that reads back exactly: 2.50
    // gives "2.5" and 3.0 gives "3".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

// A difference of sums, cut back to the tolerance's precision so that
// 1 - (0.7 + 0.2) reads 0.1, not 0.10000000000000009.
std::string plain_difference(double value) { return plain_number(std::round(value * 1e9) / 1e9); }

// The columns of PurchaseReturn in field order (its lines come from a second query).
#define PURCHASE_RETURN_SELECT                                                                              \
    "SELECT r.id, r.return_number, r.purchase_id, COALESCE(r.purchase_number,''), COALESCE(r.party_id,0), " \
    "COALESCE(s.name,''), r.user_id, COALESCE(u.full_name,''), COALESCE(r.reason,''), r.subtotal, "         \
    "r.tax_amount, r.total, r.status, r.created_at, NULLIF(s.address,''), NULLIF(s.gstin,'') "              \
    "FROM purchase_returns r "                                                                              \
    "LEFT JOIN users u ON r.user_id = u.id LEFT JOIN purchases p ON r.purchase_id = p.id "                  \
    "LEFT JOIN suppliers s ON p.supplier_id = s.id"

// The lines come back in the order they were entered. A line that cannot be read is left out
// rather than failing the call, so a return may show fewer lines than its totals were made from.
std::vector<StoredLine> load_purchase_return_items(db::Connection& conn, std::int64_t return_id) {
    return db::query_list_or_empty<StoredLine>(
        conn,
        "SELECT product_id, product_name, COALESCE(hsn_code,''), quantity, unit_price, gst_rate, gst_amount, "
        "line_total FROM purchase_return_items WHERE return_id = ?1 ORDER BY id",
        return_id);
}

std::vector<PurchaseReturn> purchase_returns_get_all(DbState& state) {
    auto db = db::lock(state);
    // The id settles the order of returns that share a created_at, so the list does not shuffle
    // between calls.
    auto returns = map_rows(db.conn(), PURCHASE_RETURN_SELECT " ORDER BY r.created_at DESC, r.id DESC",
                            db::read_record<PurchaseReturn>);
    // One more query runs for each return, all under the lock taken above.
    for (auto& r : returns) r.items = load_purchase_return_items(db.conn(), r.id);
    return returns;
}

std::optional<PurchaseReturn> purchase_returns_get_by_id(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    auto result = map_one(db.conn(), PURCHASE_RETURN_SELECT " WHERE r.id = ?1", db::read_record<PurchaseReturn>, id);
    if (result) result->items = load_purchase_return_items(db.conn(), id);
    return result;
}

// What a return copies from its purchase. The supplier may be null, and the return then stores a
// null party_id.
struct ReturnedPurchase {
    std::string purchase_number;
    std::optional<std::int64_t> supplier_id;
};
FIELDS(ReturnedPurchase, purchase_number, supplier_id)

// Each line may take back at most what the purchase bought of its product
// less what earlier returns and earlier lines of this request took. Every
// check comes before the first write. The result is built key by key, so
// its keys come out in alphabetical order.
Outcome<Json> purchase_returns_create(DbState& state, const Caller& caller, std::int64_t purchase_id,
                                      std::int64_t user_id, const std::optional<std::string>& reason,
                                      const std::vector<PurchaseReturnItemIn>& items) {
    // These three checks need no database, so they run before the lock is taken.
    if (auto refused = acting_user_refusal(caller, user_id)) return fail(*refused);
    if (items.empty()) return fail("Select at least one item to return");
    if (!amounts_in_range(items)) return fail(kAmountOutOfRange);
    // Held until the function ends, so another command that goes through the same lock cannot
    // return the same goods between the sums below and the commit.
    auto db = db::lock(state);
    const auto purchase = db::query_one_or_none<ReturnedPurchase>(
        db.conn(), "SELECT purchase_number, supplier_id FROM purchases WHERE id = ?1", purchase_id);
    if (!purchase) return fail("Purchase not found");

    // Summed once per product for the purchase; the lines of this request
    // add up in `asked`.
    const auto purchased = sums_by_key(db.conn(),
                                       "SELECT product_id, SUM(quantity) FROM purchase_items WHERE purchase_id = ?1 "
                                       "GROUP BY product_id",
                                       purchase_id);
    // Every earlier return of this purchase counts, whatever its status.
    const auto returned = sums_by_key(db.conn(),
                                      "SELECT ri.product_id, SUM(ri.quantity) FROM purchase_returns r "
                                      "JOIN purchase_return_items ri ON ri.return_id = r.id WHERE r.purchase_id = ?1 "
                                      "GROUP BY ri.product_id",
                                      purchase_id);
    // A product that is not in the map sums to 0. One that the purchase never held thus has
    // nothing returnable and is refused by the limit check below.
    auto sum_of = [](const std::unordered_map<std::int64_t, double>& sums, std::int64_t product_id) {
        const auto it = sums.find(product_id);
        return it == sums.end() ? 0.0 : it->second;
    };
    // Keyed by product, so two lines for the same product share one limit. With 10 bought and 4
    // returned earlier, a line of 5 passes (5 + 4 = 9), and a second line of 2 is refused (2 + 9 =
    // 11) with 1 reported as remaining.
    std::unordered_map<std::int64_t, double> asked;
    for (const auto& line : items) {
        // Written as a negated comparison so that NaN is refused too; a plain `<=` test would let
        // it through.
        if (!(line.quantity > kQuantitySlack)) return fail(fmt::format("Quantity for {} must be positive", line.product_name));
        const double bought = sum_of(purchased, line.product_id);
        // The lookup creates a 0 entry for a product not seen before. The reference is added to
        // only after the line has passed, while `already` keeps the value from before it.
        double& earlier = asked[line.product_id];
        const double already = sum_of(returned, line.product_id) + earlier;
        // The slack absorbs rounding in the sums: returning 0.2 and then 0.1 of 0.3 adds up to
        // 0.30000000000000004 and must still pass.
        if (line.quantity + already > bought + kQuantitySlack)
            return fail(fmt::format("Cannot return {} of {} \u2014 only {} remain on this purchase",
                                    plain_number(line.quantity), line.product_name, plain_difference(bought - already)));
        earlier += line.quantity;
    }

    // The money of one line, worked out before any write. `priced` runs parallel to `items`, and
    // the insert loop relies on the same index in both.
    struct Priced {
        double amount;
        double rate;
        double tax;
    };
    std::vector<Priced> priced;
    priced.reserve(items.size());
    double subtotal = 0;
    double tax = 0;
    for (const auto& line : items) {
        // The amount is before tax. For 3 units at 100 with a rate of 18 and no tax amount sent,
        // it is 300, the tax is 18 * 300 / 100 = 54, and the line adds 354 to the total.
        const double amount = line.unit_price * line.quantity;
        const double rate = line.gst_rate.value_or(0.0);
        const double line_tax = line.gst_amount ? *line.gst_amount : rate * amount / 100;
        // Finite inputs can still overflow when multiplied, so the products are checked as well as
        // the request's own numbers.
        if (!all_finite({amount, line_tax})) return fail(kAmountOutOfRange);
        priced.push_back({amount, rate, line_tax});
        subtotal += amount;
        tax += line_tax;
    }
    const double total = subtotal + tax;
    // The sums can overflow even where each line was finite.
    if (!all_finite({subtotal, tax, total})) return fail(kAmountOutOfRange);

    const auto number = documents::next_document_number(db.conn(), "purchase_returns", "return_number", "DN");
    // The header, the lines and the stock movements are committed together, so stock does not
    // change without the return that explains it.
    db::Transaction tx(db.conn());
    db->execute(
        "INSERT INTO purchase_returns (return_number, purchase_id, purchase_number, party_id, user_id, reason, "
        "subtotal, tax_amount, total, status) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,'completed')",
        number, purchase_id, purchase->purchase_number, purchase->supplier_id, user_id, reason, subtotal, tax, total);
    // Read before the lines are inserted, because each further insert changes the last row id.
    const std::int64_t return_id = db->last_insert_rowid();

    auto insert = db->prepare(
        "INSERT INTO purchase_return_items (return_id, product_id, product_name, hsn_code, quantity, unit_price, "
        "gst_rate, gst_amount, line_total) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& line = items[i];
        // The statement is reused for each line, and SQLite refuses new bindings on a statement
        // that has been stepped and not reset.
        insert.reset();
        // The stored line_total is the amount without tax, which sits in gst_amount beside it.
        // Only the header's total includes the tax.
        insert.bind_all(return_id, line.product_id, line.product_name, line.hsn_code, line.quantity, line.unit_price,
                        priced[i].rate, priced[i].tax, priced[i].amount);
        insert.run();
        // The negative change takes the goods out of stock, the reverse of the positive one a
        // purchase line records. The reference is the return's id, not the purchase's.
        stock::record_movement(db.conn(), {.product_id = line.product_id,
                                           .type = stock::kPurchaseReturn,
                                           .quantity_change = -line.quantity,
                                           .reference_id = return_id,
                                           .user_id = user_id,
                                           .tracked_only = true});
    }
    tx.commit();

    // The caller sent no totals, so the reply hands back the ones computed here along with the new
    // number.
    Json created = Json::object();
    created["id"] = return_id;
    created["return_number"] = number;
    created["purchase_number"] = purchase->purchase_number;
    created["subtotal"] = subtotal;
    created["tax_amount"] = tax;
    created["total"] = total;
    return created;
}

// One purchase with its lines, built key by key (keys in alphabetical order).
// Null when it is missing or cannot be read.
std::optional<Json> purchases_get_by_id(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    // A failure while reading the header reaches the outer handler and gives null. Trouble in
    // single lines is caught further in, so the purchase is still shown with the lines that could
    // be read.
    try {
        auto head = db->prepare(
            "SELECT p.id, p.purchase_number, p.supplier_id, COALESCE(s.name,''), p.user_id, p.subtotal, "
            "p.tax_amount, p.total, p.status, COALESCE(p.notes,''), p.purchase_date FROM purchases p "
            "LEFT JOIN suppliers s ON p.supplier_id = s.id WHERE p.id = ?1");
        head.bind(1, id);
        if (!head.step()) return std::nullopt;
        Json detail = Json::object();
        detail["id"] = head.get<std::int64_t>(0);
        detail["purchase_number"] = head.get<std::string>(1);
        const auto supplier_id = head.get<std::optional<std::int64_t>>(2);
        // A purchase without a supplier gives JSON null here, not 0; its name below is then an
        // empty string.
        detail["supplier_id"] = supplier_id ? Json(*supplier_id) : Json(nullptr);
        // The supplier goes out under two sets of keys, party_id and party_name being copies of
        // supplier_id and supplier_name. Each copy is taken when it is assigned, so the original
        // has to be set first.
        detail["party_id"] = detail["supplier_id"];
        detail["supplier_name"] = head.get<std::string>(3);
        detail["party_name"] = detail["supplier_name"];
        detail["user_id"] = head.get<std::int64_t>(4);
        detail["subtotal"] = head.get<double>(5);
        detail["tax_amount"] = head.get<double>(6);
        detail["total"] = head.get<double>(7);
        detail["status"] = head.get<std::string>(8);
        detail["notes"] = head.get<std::string>(9);
        detail["purchase_date"] = head.get<std::string>(10);

        // The unit is the product's now, as the sales invoice prints it; null when the product is gone.
        auto lines = db->prepare(
            "SELECT pi.product_id, pi.product_name, COALESCE(pi.hsn_code,''), pi.quantity, pi.unit_price, "
            "pi.gst_rate, pi.tax_amount, pi.line_total, p.unit FROM purchase_items pi "
            "LEFT JOIN products p ON p.id = pi.product_id WHERE pi.purchase_id = ?1 ORDER BY pi.id");
        lines.bind(1, id);
        Json items = Json::array();
        // Only stepping and reading are covered here. If the line query cannot be prepared, the
        // outer handler gives null for the whole purchase.
        try {
            while (lines.step()) {
                try {
                    // Built completely before it joins the list, so a column that cannot be read
                    // drops the whole line instead of leaving half of one. The loop then goes on
                    // with the next row.
                    Json item = Json::object();
                    item["product_id"] = lines.get<std::int64_t>(0);
                    item["product_name"] = lines.get<std::string>(1);
                    item["hsn_code"] = lines.get<std::string>(2);
                    item["quantity"] = lines.get<double>(3);
                    item["unit_price"] = lines.get<double>(4);
                    item["gst_rate"] = lines.get<double>(5);
                    // purchase_items calls this column tax_amount; it goes out as gst_amount, the
                    // name a return's lines use for it.
                    item["gst_amount"] = lines.get<double>(6);
                    item["line_total"] = lines.get<double>(7);
                    const auto unit = lines.get<std::optional<std::string>>(8);
                    item["unit"] = unit ? Json(*unit) : Json(nullptr);
                    items.push_back(std::move(item));
                } catch (const db::ColumnError&) {
                }
            }
        } catch (const db::DbError&) {
            // A failed step keeps the lines read so far.
        }
        detail["items"] = std::move(items);
        return detail;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

#undef PURCHASE_RETURN_SELECT

}  // namespace

// The argument names follow each handler's parameters in order, without DbState and Caller.
// Reordering a handler's parameters means reordering the names here.
void register_purchase_returns(Registry& r) {
    r.add("purchases_get_by_id", Access::manager, purchases_get_by_id, "id");
    // The dashboard counts the returns for every role.
    r.add("purchase_returns_get_all", Access::signed_in, purchase_returns_get_all);
    r.add("purchase_returns_get_by_id", Access::manager, purchase_returns_get_by_id, "id");
    r.add("purchase_returns_create", Access::manager, purchase_returns_create, "purchaseId", "userId", "reason",
          "items");
}

}  // namespace corvello::commands
