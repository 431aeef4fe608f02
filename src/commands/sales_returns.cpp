// Sales returns (credit notes) against recorded sales, and the flat export of
// the sales of a date range.
#include "commands/amounts.hpp"
#include "commands/document_numbers.hpp"
#include "commands/local_days.hpp"
#include "commands/returned_quantities.hpp"
#include "commands/rows.hpp"
#include "commands/stock.hpp"
#include "dispatch/registry.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvello::commands {

namespace {

// Result objects are declared with their keys in ascending byte order, which
// is their order on the wire; the reads select the columns in that order.
struct SalesReturnCreated {
    double cess_amount = 0;  // the cess within tax_amount
    std::string created_at;
    std::int64_t id = 0;
    std::string invoice_number;
    std::string return_number;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
};
FIELDS(SalesReturnCreated, cess_amount, created_at, id, invoice_number, return_number, subtotal, tax_amount, total)

struct ReturnLine {
    double line_total = 0;
    std::int64_t product_id = 0;
    std::string product_name;
    double quantity = 0;
    std::int64_t sale_item_id = 0;
    double tax_amount = 0;
    double unit_price = 0;
};
FIELDS(ReturnLine, line_total, product_id, product_name, QUANTITY(quantity), sale_item_id, tax_amount, unit_price)

struct SalesReturnSummary {
    double cess_amount = 0;  // the cess within tax_amount
    std::string created_at;
    std::optional<std::string> customer_gstin;
    std::optional<std::string> customer_name;
    std::optional<std::string> customer_state_code;
    std::int64_t id = 0;
    std::string invoice_number;
    bool is_interstate = false;
    std::vector<ReturnLine> items;
    std::optional<std::string> reason;
    std::string return_number;
    std::int64_t sale_id = 0;
    std::string status;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::optional<std::string> user_name;
};
FIELDS(SalesReturnSummary, cess_amount, created_at, customer_gstin, customer_name, customer_state_code, id,
       invoice_number, is_interstate, items, reason, return_number, sale_id, status, subtotal, tax_amount, total,
       user_name)

// A summary from the columns of its every field but `cess_amount` and `items`
// (summed from the lines), in order.
// Throws db::ColumnError for a row that cannot be read.
SalesReturnSummary map_summary_row(const db::Statement& st) {
    SalesReturnSummary r;
    r.created_at = st.get<std::string>(0);
    r.customer_gstin = st.get<std::optional<std::string>>(1);
    r.customer_name = st.get<std::optional<std::string>>(2);
    r.customer_state_code = st.get<std::optional<std::string>>(3);
    r.id = st.get<std::int64_t>(4);
    r.invoice_number = st.get<std::string>(5);
    r.is_interstate = st.get<bool>(6);
    r.reason = st.get<std::optional<std::string>>(7);
    r.return_number = st.get<std::string>(8);
    r.sale_id = st.get<std::int64_t>(9);
    r.status = st.get<std::string>(10);
    r.subtotal = st.get<double>(11);
    r.tax_amount = st.get<double>(12);
    r.total = st.get<double>(13);
    r.user_name = st.get<std::optional<std::string>>(14);
    return r;
}

struct StoredReturnLine {
    double line_total = 0;
    std::int64_t product_id = 0;
    std::string product_name;
    double quantity = 0;
    std::int64_t sale_item_id = 0;
    double tax_amount = 0;
    double unit_price = 0;
    double cess = 0;  // the sale line's cess in the returned share
};
FIELDS(StoredReturnLine, line_total, product_id, product_name, QUANTITY(quantity), sale_item_id, tax_amount,
       unit_price, cess)

struct SaleExportRow {
    std::optional<std::string> billed_by;
    double cess = 0;
    double cgst = 0;
    std::optional<std::string> customer_gstin;
    std::optional<std::string> customer_name;
    std::string date;
    double discount = 0;
    std::int64_t id = 0;
    double igst = 0;
    std::string invoice_number;
    std::string order_type;
    std::string payment_method;
    double sgst = 0;
    std::string status;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
};
FIELDS(SaleExportRow, billed_by, cess, cgst, customer_gstin, customer_name, date, discount, id, igst, invoice_number,
       order_type, payment_method, sgst, status, subtotal, tax_amount, total)

// What a caller sends for one returned line. Only the line's id, product and
// quantity are used: every amount comes from the sale line itself.
struct ReturnRequest {
    std::int64_t sale_item_id = 0;
    std::int64_t product_id = 0;
    std::string product_name;
    double quantity = 0;
};

// A missing or ill-typed key reads as 0 (or ""); so does a fractional number
// where an integer belongs, and every key of an element that is no object.
ReturnRequest read_request(const Json& element) {
    ReturnRequest r;
    if (!element.is_object()) return r;
    auto integer = [&](const char* key) -> std::int64_t {
        auto it = element.find(key);
        if (it == element.end()) return 0;
        if (it->is_number_unsigned())
            return it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX) ? 0 : it->get<std::int64_t>();
        return it->is_number_integer() ? it->get<std::int64_t>() : 0;
    };
    auto it = element.find("quantity");
    r.quantity = it != element.end() && it->is_number() ? it->get<double>() : 0;
    it = element.find("product_name");
    r.product_name = it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
    r.sale_item_id = integer("sale_item_id");
    r.product_id = integer("product_id");
    return r;
}

struct SoldLine {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::string product_name;
    double quantity = 0;
    double unit_price = 0;
    double taxable_amount = 0;
    double tax = 0;  // CGST + SGST + IGST + cess as stored
    double cess = 0;
};
FIELDS(SoldLine, id, product_id, product_name, QUANTITY(quantity), unit_price, taxable_amount, tax, cess)

// Every line of the sale by its id, read once.
std::unordered_map<std::int64_t, SoldLine> sold_lines(db::Connection& conn, std::int64_t sale_id) {
    std::unordered_map<std::int64_t, SoldLine> lines;
    auto st = conn.prepare(
        "SELECT id, product_id, product_name, quantity, unit_price, taxable_amount, "
        "cgst_amount + sgst_amount + igst_amount + cess_amount, cess_amount FROM sale_items WHERE sale_id = ?1");
    st.bind(1, sale_id);
    while (st.step()) {
        auto line = db::read_record<SoldLine>(st);
        lines.emplace(line.id, std::move(line));
    }
    return lines;
}

// Quantities in messages: rounded to the comparison's slack, so that
// 0.3 - 0.1 - 0.2 reads 0, not -5.551115123125783e-17.
std::string quantity_text(double q) {
    double rounded = std::round(q / kQuantitySlack) * kQuantitySlack;
    if (rounded == 0) rounded = 0;  // no "-0"
    return fmt::format("{}", rounded);
}

// Checks every line before anything is written. The refund of a line is its
// share of what the sale line charged: the taxable value and the stored tax
// in proportion to the quantity returned, so an inclusive or discounted
// price is never refunded above the charge. The quantity slack may let a
// return take a hair more than is left; its share stops at what is left, so
// a line never refunds more than it charged, over all its returns.
Outcome<SalesReturnCreated> sales_returns_create(DbState& state, const Caller& caller, std::int64_t sale_id,
                                                 std::int64_t user_id, const std::optional<std::string>& reason,
                                                 const std::vector<Json>& items) {
    if (auto refused = acting_user_refusal(caller, user_id)) return fail(*refused);
    if (items.empty()) return fail("Select at least one item to return");
    auto db = db::lock(state);
    auto& conn = db.conn();
    const auto invoice = db::query_value<std::string>(conn, "SELECT invoice_number FROM sales WHERE id = ?1", sale_id);
    if (!invoice) return fail("Query returned no rows");

    const auto sold = sold_lines(conn, sale_id);
    const auto returned = returned_per_sale_line(conn, sale_id);

    struct Planned {
        const SoldLine* sold;
        double quantity;
        double amount;
        double tax;
        double cess;
    };
    std::vector<Planned> plan;
    plan.reserve(items.size());
    std::unordered_map<std::int64_t, double> asked;  // per sale line, over this request
    double subtotal = 0, tax = 0, cess = 0;
    for (const auto& element : items) {
        const ReturnRequest req = read_request(element);
        const auto found = sold.find(req.sale_item_id);
        const SoldLine* line = found == sold.end() ? nullptr : &found->second;
        const std::string& name = line ? line->product_name : req.product_name;

        // Within the slack it would be a credit note of nothing.
        if (!(req.quantity > kQuantitySlack)) return fail(fmt::format("Quantity for {} must be positive", name));
        if (!within(req.quantity, kMaxQuantity)) return fail(kAmountOutOfRange);
        if (line && line->product_id != req.product_id) return fail("Return line does not match the sale line");
        double& earlier = asked[req.sale_item_id];
        double remaining = 0;
        if (line) {
            const auto before = returned.find(line->id);
            remaining = line->quantity - (before == returned.end() ? 0 : before->second) - earlier;
        }
        if (!line || !(line->quantity > 0) || req.quantity > remaining + kQuantitySlack)
            return fail(fmt::format("Cannot return {} of {}: only {} remaining", quantity_text(req.quantity), name,
                                    quantity_text(remaining > 0 ? remaining : 0)));
        earlier += req.quantity;
        // sold quantity > 0: checked above
        const double share = std::min(req.quantity, std::max(remaining, 0.0)) / line->quantity;
        Planned p{line, req.quantity, line->taxable_amount * share, line->tax * share, line->cess * share};
        subtotal += p.amount;
        tax += p.tax;
        cess += p.cess;
        if (!all_finite({p.amount, p.tax})) return fail(kAmountOutOfRange);
        plan.push_back(p);
    }
    if (!all_finite({subtotal, tax, subtotal + tax})) return fail(kAmountOutOfRange);

    const std::string number = documents::next_document_number(conn, "sales_returns", "return_number", "CN");
    db::Transaction tx(conn);
    conn.execute(
        "INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, tax_amount, total, "
        "reason) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
        number, sale_id, *invoice, user_id, subtotal, tax, subtotal + tax, reason);
    const std::int64_t return_id = conn.last_insert_rowid();

    auto insert = conn.prepare(
        "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, unit_price, "
        "tax_amount, line_total) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    for (const auto& p : plan) {
        insert.reset();
        insert.bind_all(return_id, p.sold->id, p.sold->product_id, p.sold->product_name, p.quantity,
                        p.sold->unit_price, p.tax, p.amount);
        insert.run();
        stock::record_movement(conn, {.product_id = p.sold->product_id,
                                      .type = stock::kReturn,
                                      .quantity_change = p.quantity,
                                      .reference_id = return_id,
                                      .user_id = user_id,
                                      .tracked_only = true});
    }
    const auto created_at =
        db::query_value<std::string>(conn, "SELECT created_at FROM sales_returns WHERE id = ?1", return_id).value_or("");
    tx.commit();
    return SalesReturnCreated{cess, created_at, return_id, *invoice, number, subtotal, tax, subtotal + tax};
}

// A return's line from the columns after its return's (first: the line's
// id, NULL for a return without lines), and the sale line's cess in the
// returned share. Throws db::ColumnError for a row that cannot be read.
ReturnLine read_line(const db::Statement& st, int first, double& cess) {
    auto l = db::read_record_from<StoredReturnLine>(st, first + 1);
    cess = l.cess;
    return ReturnLine{l.line_total, l.product_id, std::move(l.product_name), l.quantity, l.sale_item_id,
                      l.tax_amount, l.unit_price};
}

// Every return with its lines, for the returns tab: newest first
// (same-second returns newest id first), each with its lines in the order
// they were written and its cess summed over them in that order. One
// statement gives each return's rows together (one per line); a return is
// written to the answer's text as soon as its last row is read, so memory
// holds one return at a time: a year's returns held as records first cost
// as much again in memory freshly faulted in on every call as the answer.
JsonText sales_returns_get_all(DbState& state) {
    constexpr int kLine = 15;  // the line's columns follow the return's
    auto db = db::lock(state);
    JsonText out;
    out.text += '[';
    std::optional<std::int64_t> current;        // the id of the return whose rows are being read
    std::optional<SalesReturnSummary> pending;  // that return; none when its own columns could not be read
    auto flush = [&] {
        if (!pending) return;
        make_room(out.text);
        if (out.text.size() > 1) out.text += ',';
        append_json(out.text, *pending);
        pending.reset();
    };
    try {
        auto st = db->prepare(
            "SELECT sr.created_at, COALESCE(NULLIF(s.customer_gstin, ''), c.gstin), c.name, s.customer_state_code, "
            "sr.id, sr.invoice_number, COALESCE(s.is_interstate, 0), sr.reason, sr.return_number, sr.sale_id, "
            "sr.status, sr.subtotal, sr.tax_amount, sr.total, u.full_name, "
            "ri.id, ri.line_total, ri.product_id, ri.product_name, ri.quantity, ri.sale_item_id, ri.tax_amount, "
            "ri.unit_price, CASE WHEN si.quantity > 0 THEN si.cess_amount * (ri.quantity / si.quantity) ELSE 0 END "
            "FROM sales_returns sr LEFT JOIN users u ON sr.user_id = u.id LEFT JOIN sales s ON sr.sale_id = s.id "
            "LEFT JOIN customers c ON s.customer_id = c.id "
            "LEFT JOIN return_items ri ON ri.return_id = sr.id LEFT JOIN sale_items si ON si.id = ri.sale_item_id "
            "ORDER BY sr.created_at DESC, sr.id DESC, ri.id");
        while (st.step()) {
            const auto id = sqlite3_column_int64(st.handle(), 4);
            if (current != id) {
                flush();
                current = id;
                try {
                    pending = map_summary_row(st);
                } catch (const db::ColumnError&) {
                    // left out, as a return always was
                }
            }
            if (!pending || st.is_null(kLine)) continue;
            try {
                double cess = 0;
                pending->items.push_back(read_line(st, kLine, cess));
                pending->cess_amount += cess;
            } catch (const db::ColumnError&) {
            }
        }
    } catch (const db::DbError&) {
        // A failure while stepping ends the list with the returns read so far.
    }
    flush();
    out.text += ']';
    return out;
}

// Oldest first, every status, no limit; `from` and `to` are local days and
// `to` covers its whole day. The times stay stored UTC text: the page shows them local.
std::vector<SaleExportRow> sales_export_data(DbState& state, const std::string& from, const std::string& to) {
    auto db = db::lock(state);
    static const std::string sql =
        "SELECT u.full_name, s.cess_amount, s.cgst_amount, c.gstin, c.name, s.created_at, s.discount_amount, s.id, "
        "s.igst_amount, s.invoice_number, s.order_type, s.payment_method, s.sgst_amount, s.status, s.subtotal, "
        "s.tax_amount, s.total FROM sales s LEFT JOIN customers c ON s.customer_id = c.id "
        "LEFT JOIN users u ON s.user_id = u.id WHERE " +
        local_days::from_clause("s.created_at", 1) + " AND " + local_days::to_clause("s.created_at", 2) +
        " ORDER BY s.created_at, s.id";
    return db::query_list_or_empty<SaleExportRow>(db.conn(), sql, from, to);
}

}  // namespace

void register_sales_returns(Registry& r) {
    r.add("sales_returns_create", Access::signed_in, sales_returns_create, "saleId", "userId", "reason", "items");
    r.add("sales_returns_get_all", Access::signed_in, sales_returns_get_all);
    r.add("sales_export_data", Access::signed_in, sales_export_data, "from", "to");
}

}  // namespace corvello::commands
