// Sales: recording a finished bill, the next invoice number, and the sales
// history reads. A sale of a kept bill (a table's order, or the counter's
// bill) names the revision it charges, carries exactly its lines, and takes
// that bill in its own transaction.
#include "commands/document_numbers.hpp"
#include "commands/amounts.hpp"
#include "commands/local_days.hpp"
#include "commands/parties.hpp"
#include "commands/returned_quantities.hpp"
#include "commands/stock.hpp"
#include "commands/kept_bills.hpp"
#include "dispatch/registry.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace corvello::commands {

namespace {

struct SaleItem {
    std::int64_t product_id = 0;
    std::optional<std::string> item_code;
    std::string product_name;
    std::optional<std::string> hsn_code;
    double quantity = 0;
    double unit_price = 0;
    std::optional<double> gst_rate;
    std::optional<double> cess_rate;
    std::optional<double> cgst_amount;
    std::optional<double> sgst_amount;
    std::optional<double> igst_amount;
    std::optional<double> cess_amount;
    double discount = 0;
    std::optional<double> taxable_amount;
    double line_total = 0;
    std::optional<std::string> notes;
};
FIELDS(SaleItem, product_id, item_code, product_name, hsn_code, QUANTITY(quantity), unit_price, gst_rate, cess_rate,
       cgst_amount, sgst_amount, igst_amount, cess_amount, discount, taxable_amount, line_total, notes)

struct CreateSale {
    std::optional<std::string> order_type;
    std::optional<std::int64_t> table_id;
    std::optional<std::int64_t> table_revision;  // the table's kept order this sale charges
    std::optional<std::int64_t> counter_revision;  // the caller's kept counter bill this sale charges
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> customer_gstin;
    std::optional<std::string> customer_state_code;
    std::optional<bool> is_interstate;
    std::int64_t user_id = 0;
    std::optional<std::int64_t> shift_id;
    double subtotal = 0;
    double tax_amount = 0;
    std::optional<double> cgst_amount;
    std::optional<double> sgst_amount;
    std::optional<double> igst_amount;
    std::optional<double> cess_amount;
    std::optional<double> discount_amount;
    std::optional<std::string> discount_type;
    double total = 0;
    std::string payment_method;
    std::optional<std::string> payment_status;
    std::optional<std::string> status;
    std::optional<std::string> notes;
    std::vector<SaleItem> items;
};
FIELDS(CreateSale, order_type, table_id, table_revision, counter_revision, customer_id, customer_gstin, customer_state_code,
       is_interstate, user_id, shift_id, subtotal, tax_amount, cgst_amount, sgst_amount, igst_amount, cess_amount,
       discount_amount, discount_type, total, payment_method, payment_status, status, notes, items)

struct SaleCreated {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string created_at;  // as stored, so a fresh print shows the time a reprint will
};
FIELDS(SaleCreated, id, invoice_number, created_at)

struct Sale {
    std::int64_t id = 0;
    std::string invoice_number;
    std::string order_type;
    std::optional<std::int64_t> table_id;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> customer_name;
    std::int64_t user_id = 0;
    std::optional<std::string> user_name;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::string payment_method;
    std::string payment_status;
    std::string status;
    std::optional<std::string> notes;
    std::string created_at;
};
FIELDS(Sale, id, invoice_number, order_type, table_id, customer_id, customer_name, user_id, user_name, subtotal,
       tax_amount, total, payment_method, payment_status, status, notes, created_at)

// The detail records are declared with their keys in ascending byte order,
// which is their order on the wire; their reads select the columns in the
// same order.
struct SaleDetailItem {
    double cess_amount = 0;
    double cess_rate = 0;
    double cgst_amount = 0;
    double discount = 0;
    double gst_rate = 0;
    std::optional<std::string> hsn_code;
    std::int64_t id = 0;
    double igst_amount = 0;
    std::optional<std::string> item_code;
    double line_total = 0;
    std::optional<std::string> notes;
    std::int64_t product_id = 0;
    std::string product_name;
    double quantity = 0;
    double returned_qty = 0;
    double sgst_amount = 0;
    double taxable_amount = 0;
    std::optional<std::string> unit;  // the product's unit
    double unit_price = 0;
};
FIELDS(SaleDetailItem, cess_amount, cess_rate, cgst_amount, discount, gst_rate, hsn_code, id, igst_amount, item_code,
       line_total, notes, product_id, product_name, QUANTITY(quantity), QUANTITY(returned_qty), sgst_amount,
       taxable_amount, unit, unit_price)

struct SaleDetail {
    double cess_amount = 0;
    double cgst_amount = 0;
    std::string created_at;
    std::optional<std::string> customer_address;
    std::optional<std::string> customer_gstin;  // as stored with the sale, else the customer's
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> customer_name;
    std::optional<std::string> customer_state_code;  // as stored with the sale
    double discount_amount = 0;
    std::optional<std::string> discount_type;
    std::int64_t id = 0;
    double igst_amount = 0;
    std::string invoice_number;
    bool is_interstate = false;
    std::vector<SaleDetailItem> items;  // not a column: filled by the lines query
    std::optional<std::string> notes;
    std::string order_type;
    std::string payment_method;
    std::string payment_status;
    double sgst_amount = 0;
    std::string status;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::optional<std::string> user_name;
};
FIELDS(SaleDetail, cess_amount, cgst_amount, created_at, customer_address, customer_gstin, customer_id, customer_name,
       customer_state_code, discount_amount, discount_type, id, igst_amount, invoice_number, is_interstate, items, notes, order_type, payment_method,
       payment_status, sgst_amount, status, subtotal, tax_amount, total, user_name)

constexpr const char* kInsertSale =
    "INSERT INTO sales (invoice_number, order_type, table_id, customer_id, customer_gstin, customer_state_code, "
    "is_interstate, user_id, shift_id, subtotal, cgst_amount, sgst_amount, igst_amount, cess_amount, tax_amount, "
    "discount_amount, discount_type, total, payment_method, payment_status, status, notes) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22)";

constexpr const char* kInsertItem =
    "INSERT INTO sale_items (sale_id, product_id, item_code, product_name, hsn_code, quantity, unit_price, gst_rate, "
    "cess_rate, cgst_amount, sgst_amount, igst_amount, cess_amount, discount, taxable_amount, line_total, notes) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17)";

std::string next_invoice_number(db::Connection& conn) {
    return documents::next_document_number(conn, "sales", "invoice_number", "INV");
}

// The line's taxable value as sent, else price times quantity less discount.
double taxable_amount(const SaleItem& line) {
    return line.taxable_amount.value_or(line.unit_price * line.quantity - line.discount);
}

// Half a paisa, for figures the page rounded apart.
constexpr double kRoundingSlack = 0.005;

// A discount takes off at most the whole bill (its subtotal plus tax, as the
// till bounds it), and adds nothing to it.
std::optional<std::string> discount_refusal(const CreateSale& s) {
    const double discount = s.discount_amount.value_or(0.0);
    if (discount < 0) return "Discount cannot be negative";
    if (discount > 0 && discount > s.subtotal + s.tax_amount + kRoundingSlack)
        return "Discount cannot exceed the bill";
    return std::nullopt;
}

namespace kb = kept_bills;

constexpr const char* kDiffers = "This bill differs from its kept order";

// A line as a kept bill and a sale both state it. Quantities count to three
// decimals; money may have been rounded apart, by half a paisa at most.
struct BillLine {
    std::int64_t product_id = 0;
    std::int64_t milli_quantity = 0;
    double unit_price = 0;
    double discount = 0;
};

bool same_line(const BillLine& a, const BillLine& b) {
    constexpr double kSlack = kRoundingSlack + 1e-9;
    return a.product_id == b.product_id && a.milli_quantity == b.milli_quantity &&
           std::fabs(a.unit_price - b.unit_price) <= kSlack && std::fabs(a.discount - b.discount) <= kSlack;
}

std::int64_t milli(double quantity) { return std::llround(quantity * 1000.0); }

// The kept bill's lines as the till wrote them ({"items": [{product_id,
// quantity, unit_price, discount, ...}]}); nullopt when the text cannot be
// read so (a bill kept by an older till), which is then charged as sent.
std::optional<std::vector<BillLine>> kept_lines(const std::string& items_json) {
    const Json cart = Json::parse(items_json, nullptr, false);
    if (cart.is_discarded() || !cart.is_object()) return std::nullopt;
    const auto items = cart.find("items");
    if (items == cart.end() || !items->is_array()) return std::nullopt;
    std::vector<BillLine> lines;
    for (const auto& item : *items) {
        if (!item.is_object()) return std::nullopt;
        const auto id = item.find("product_id");
        const auto quantity = item.find("quantity");
        const auto price = item.find("unit_price");
        const auto discount = item.find("discount");
        if (id == item.end() || !id->is_number_integer() || quantity == item.end() || !quantity->is_number() ||
            price == item.end() || !price->is_number())
            return std::nullopt;
        double off = 0;
        if (discount != item.end() && !discount->is_null()) {
            if (!discount->is_number()) return std::nullopt;
            off = discount->get<double>();
        }
        const double q = quantity->get<double>();
        if (!std::isfinite(q) || std::fabs(q) > 1e12) return std::nullopt;
        lines.push_back({id->get<std::int64_t>(), milli(q), price->get<double>(), off});
    }
    return lines;
}

// Whether the sale's lines are the kept lines, as multisets.
bool same_lines(const std::vector<SaleItem>& sold, std::vector<BillLine> kept) {
    if (sold.size() != kept.size()) return false;
    for (const auto& item : sold) {
        const BillLine line{item.product_id, milli(item.quantity), item.unit_price, item.discount};
        auto match = std::find_if(kept.begin(), kept.end(), [&](const BillLine& k) { return same_line(k, line); });
        if (match == kept.end()) return false;
        kept.erase(match);
    }
    return true;
}

// The kept bill a sale charges: its revision, found current, and the lines
// it holds; a refusal when the sale names another revision or other lines.
Outcome<std::optional<std::int64_t>> charged_bill(db::Connection& conn, std::optional<std::int64_t> kept,
                                                  std::optional<std::int64_t> named, const std::vector<SaleItem>& sold,
                                                  const kb::Texts& texts) {
    if (kept != named) return kb::stale(conn, named, texts);
    if (!kept) return std::optional<std::int64_t>();
    const auto text = db::query_value<std::string>(conn, "SELECT items_json FROM held_bills WHERE id = ?1", *kept);
    const auto lines = kept_lines(text.value_or(""));
    if (lines && !same_lines(sold, *lines)) return fail_because(kb::kChanged, kDiffers);
    return kept;
}

// The kept bill the sale takes, if any; a refusal stores nothing. A table's
// order is charged only by a sale naming its revision; the caller's counter
// bill only by one that names it (a sale naming none leaves it alone).
Outcome<std::optional<std::int64_t>> bill_to_take(db::Connection& conn, const Caller& caller, const CreateSale& s) {
    if (s.table_id && s.counter_revision) return fail("A sale charges a table's order or the counter's bill, not both");
    if (s.table_id)
        return charged_bill(conn, kb::table_revision(conn, *s.table_id), s.table_revision, s.items, kb::kTableTexts);
    if (s.counter_revision)
        return charged_bill(conn, kb::counter_revision(conn, caller.user_id), s.counter_revision, s.items,
                            kb::kCounterTexts);
    return std::optional<std::int64_t>();
}

// One all-or-nothing write: any refused statement throws, the transaction
// rolls back, and the command fails with the engine's text. The number is
// made and used under one hold of the lock, so it cannot be taken twice.
Outcome<SaleCreated> sales_create(DbState& state, const Caller& caller, const CreateSale& s) {
    if (auto refused = acting_user_refusal(caller, s.user_id)) return fail(*refused);
    if (!amounts_in_range(s)) return fail(kAmountOutOfRange);
    for (const auto& line : s.items)
        if (!all_finite({taxable_amount(line)})) return fail(kAmountOutOfRange);
    if (auto refused = discount_refusal(s)) return fail(*refused);
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    const auto taken = bill_to_take(conn, caller, s);
    if (!taken) return taken.failure();
    const std::string number = next_invoice_number(conn);
    const auto customer = resolve_party_customer(conn, s.customer_id);

    auto sale = conn.prepare(kInsertSale);
    sale.bind_all(number, s.order_type.value_or("standard"), s.table_id, customer, s.customer_gstin,
                  s.customer_state_code, s.is_interstate.value_or(false), s.user_id, s.shift_id, s.subtotal,
                  s.cgst_amount.value_or(0.0), s.sgst_amount.value_or(0.0), s.igst_amount.value_or(0.0),
                  s.cess_amount.value_or(0.0), s.tax_amount, s.discount_amount.value_or(0.0), s.discount_type, s.total,
                  s.payment_method, s.payment_status.value_or("completed"), s.status.value_or("completed"), s.notes);
    sale.run();
    const std::int64_t sale_id = conn.last_insert_rowid();

    auto item = conn.prepare(kInsertItem);
    for (const auto& line : s.items) {
        const double taxable = taxable_amount(line);
        item.reset();
        item.bind_all(sale_id, line.product_id, line.item_code, line.product_name, line.hsn_code, line.quantity,
                      line.unit_price, line.gst_rate.value_or(0.0), line.cess_rate.value_or(0.0),
                      line.cgst_amount.value_or(0.0), line.sgst_amount.value_or(0.0), line.igst_amount.value_or(0.0),
                      line.cess_amount.value_or(0.0), line.discount, taxable, line.line_total, line.notes);
        item.run();
        stock::record_movement(conn, {.product_id = line.product_id,
                                      .type = stock::kSale,
                                      .quantity_change = -line.quantity,
                                      .reference_id = sale_id,
                                      .user_id = s.user_id,
                                      .tracked_only = true});
    }

    if (customer)
        conn.execute("UPDATE customers SET total_purchases = total_purchases + ?1, updated_at = datetime('now') "
                     "WHERE id = ?2",
                     s.total, *customer);
    // The bill kept for it is done with, whatever the sale's status, so the
    // same revision is never charged twice; a charged table is free again.
    const kb::Ending charged{.ending = kb::kCharged, .sale_id = sale_id, .invoice_number = number};
    if (s.table_id) {
        for (const auto id : kb::remove_table_order(conn, *s.table_id)) kb::record_ending(conn, id, charged);
        conn.execute("UPDATE tables_restaurant SET status = 'vacant' WHERE id = ?1", *s.table_id);
    } else if (const auto& bill = taken.value()) {
        kb::end_row(conn, *bill, charged);
    }

    const auto created_at =
        db::query_value<std::string>(conn, "SELECT created_at FROM sales WHERE id = ?1", sale_id).value_or("");
    tx.commit();
    return SaleCreated{sale_id, number, created_at};
}

// Reserves nothing: a sale recorded next takes this number.
std::string sales_get_next_invoice(DbState& state) {
    auto db = db::lock(state);
    return next_invoice_number(db.conn());
}

// Same-second sales come newest id first, so the order is stable.
Outcome<std::vector<Sale>> sales_get_all(DbState& state, const std::optional<std::string>& from,
                                         const std::optional<std::string>& to,
                                         const std::optional<std::string>& status,
                                         std::optional<std::int64_t> limit) {
    auto db = db::lock(state);
    std::string sql =
        "SELECT s.id, s.invoice_number, s.order_type, s.table_id, s.customer_id, c.name, s.user_id, u.full_name, "
        "s.subtotal, s.tax_amount, s.total, s.payment_method, s.payment_status, s.status, s.notes, s.created_at "
        "FROM sales s LEFT JOIN customers c ON s.customer_id = c.id LEFT JOIN users u ON s.user_id = u.id WHERE 1=1";
    int next = 0;
    if (from) sql += " AND " + local_days::from_clause("s.created_at", ++next);
    if (to) sql += " AND " + local_days::to_clause("s.created_at", ++next);
    if (status) sql += fmt::format(" AND s.status = ?{}", ++next);
    sql += " ORDER BY s.created_at DESC, s.id DESC";
    if (limit) sql += fmt::format(" LIMIT ?{}", ++next);

    auto st = db->prepare(sql);
    int i = 0;
    if (from) st.bind(++i, *from);
    if (to) st.bind(++i, *to);
    if (status) st.bind(++i, *status);
    if (limit) st.bind(++i, *limit);
    return db::collect_rows<Sale>(st);
}

template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};

// Reads the record's fields in declaration order from the row, leaving out
// the list fields (they are no column).
template <Record R>
R read_columns(const db::Statement& st) {
    R r{};
    int col = 0;
    for_each_field<R>([&](const auto& f) {
        using M = typename std::decay_t<decltype(f)>::type;
        if constexpr (!is_list<M>::value) r.*(f.member) = st.get<M>(col++);
    });
    return r;
}

// A line's returned quantity is summed over the returns of its own sale (as
// sales_returns_create counts it), once for the whole sale: no walk through
// the returned lines per sale line.
std::optional<SaleDetail> sales_get_by_id(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    try {
        // The head, the lines and the returned sums from one snapshot, and
        // one take of the log's read lock for the three instead of one each.
        db::Transaction snapshot(db.conn());
        auto head = db->prepare(
            "SELECT s.cess_amount, s.cgst_amount, s.created_at, c.address, "
            "COALESCE(NULLIF(s.customer_gstin, ''), c.gstin), s.customer_id, c.name, s.customer_state_code, "
            "s.discount_amount, s.discount_type, s.id, s.igst_amount, s.invoice_number, s.is_interstate, s.notes, s.order_type, "
            "s.payment_method, s.payment_status, s.sgst_amount, s.status, s.subtotal, s.tax_amount, s.total, "
            "u.full_name FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
            "LEFT JOIN users u ON s.user_id = u.id WHERE s.id = ?1");
        head.bind(1, id);
        if (!head.step()) return std::nullopt;
        SaleDetail detail = read_columns<SaleDetail>(head);

        auto lines = db->prepare(
            "SELECT si.cess_amount, si.cess_rate, si.cgst_amount, si.discount, si.gst_rate, si.hsn_code, si.id, "
            "si.igst_amount, si.item_code, si.line_total, si.notes, si.product_id, si.product_name, si.quantity, "
            "0.0, si.sgst_amount, si.taxable_amount, p.unit, si.unit_price FROM sale_items si "
            "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ?1 ORDER BY si.id");  // 0.0: returned_qty, filled from the sums below
        lines.bind(1, id);
        try {
            while (lines.step()) {
                try {
                    detail.items.push_back(read_columns<SaleDetailItem>(lines));
                } catch (const db::ColumnError&) {
                }
            }
        } catch (const db::DbError&) {
        }
        const auto returned = returned_per_sale_line(db.conn(), id);
        for (auto& item : detail.items)
            if (auto it = returned.find(item.id); it != returned.end()) item.returned_qty = it->second;
        snapshot.commit();
        return detail;
    } catch (const db::DbError&) {
        return std::nullopt;
    } catch (const db::ColumnError&) {
        return std::nullopt;
    }
}

}  // namespace

void register_sales(Registry& r) {
    r.add("sales_create", Access::signed_in, sales_create, "data");
    r.add("sales_get_next_invoice", Access::signed_in, sales_get_next_invoice);
    r.add("sales_get_all", Access::signed_in, sales_get_all, "from", "to", "status", "limit");
    r.add("sales_get_by_id", Access::signed_in, sales_get_by_id, "id");
}

}  // namespace corvello::commands
