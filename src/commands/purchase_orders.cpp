// Purchase orders: written, edited while open, moved between statuses,
// deleted, and received into a purchase.
#include "commands/amounts.hpp"
#include "commands/document_lines.hpp"
#include "commands/document_numbers.hpp"
#include "commands/parties.hpp"
#include "commands/purchases.hpp"
#include "commands/rows.hpp"
#include "dispatch/registry.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct PurchaseOrderItemIn {
    std::int64_t product_id = 0;
    std::string product_name;
    std::optional<std::string> hsn_code;
    double quantity = 0;
    double unit_price = 0;
    double gst_rate = 0;
    double gst_amount = 0;
    double line_total = 0;
};
FIELDS(PurchaseOrderItemIn, product_id, product_name, hsn_code, QUANTITY(quantity), unit_price, gst_rate, gst_amount,
       line_total)

struct CreatePurchaseOrder {
    std::optional<std::int64_t> party_id;
    std::int64_t user_id = 0;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::optional<std::string> status;
    std::optional<std::string> notes;
    std::optional<std::string> expected_date;
    std::vector<PurchaseOrderItemIn> items;
};
FIELDS(CreatePurchaseOrder, party_id, user_id, subtotal, tax_amount, total, status, notes, expected_date, items)

struct PurchaseOrder {
    std::int64_t id = 0;
    std::string po_number;
    std::int64_t party_id = 0;
    std::string party_name;
    std::int64_t user_id = 0;
    std::vector<StoredLine> items;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::string status;
    std::string notes;
    std::optional<std::string> expected_date;
    std::string purchase_date;
    std::string created_at;
    std::string updated_at;
    // The purchase it was received into, if any; the time is the purchase's, UTC.
    std::optional<std::int64_t> converted_purchase_id;
    std::optional<std::string> converted_purchase_number;
    std::optional<std::string> converted_at;
};
FIELDS(PurchaseOrder, id, po_number, party_id, party_name, user_id, items, subtotal, tax_amount, total, status, notes,
       expected_date, purchase_date, created_at, updated_at, converted_purchase_id, converted_purchase_number,
       converted_at)

constexpr std::array<std::string_view, 5> kStatuses = {"draft", "sent", "confirmed", "received", "cancelled"};

// The columns of PurchaseOrder in field order (its lines come from a second query).
#define PURCHASE_ORDER_SELECT                                                                               \
    "SELECT po.id, po.po_number, COALESCE(po.party_id,0), COALESCE(p.name,''), po.user_id, po.subtotal, "   \
    "po.tax_amount, po.total, po.status, COALESCE(po.notes,''), po.expected_date, po.purchase_date, "       \
    "po.created_at, po.updated_at, po.converted_purchase_id, pu.purchase_number, pu.created_at "            \
    "FROM purchase_orders po LEFT JOIN parties p ON po.party_id = p.id "                                    \
    "LEFT JOIN purchases pu ON pu.id = po.converted_purchase_id"

// Never fails: an unreadable line is left out, a statement that cannot run
// gives none.
std::vector<StoredLine> load_purchase_order_items(db::Connection& conn, std::int64_t po_id) {
    return db::query_list_or_empty<StoredLine>(
        conn,
        "SELECT product_id, product_name, COALESCE(hsn_code,''), quantity, unit_price, gst_rate, gst_amount, "
        "line_total FROM purchase_order_items WHERE po_id = ?1 ORDER BY id",
        po_id);
}

// Inside the caller's transaction; throws db::DbError at the first insert
// that fails.
void insert_purchase_order_items(db::Connection& conn, std::int64_t po_id,
                                 const std::vector<PurchaseOrderItemIn>& items) {
    if (items.empty()) return;
    auto st = conn.prepare(
        "INSERT INTO purchase_order_items (po_id, product_id, product_name, hsn_code, quantity, unit_price, "
        "gst_rate, gst_amount, line_total) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    for (const auto& item : items) {
        st.reset();
        st.bind_all(po_id, item.product_id, item.product_name, item.hsn_code, item.quantity, item.unit_price,
                    item.gst_rate, item.gst_amount, item.line_total);
        st.run();
    }
}

// Every line of the order for receiving it: where the lists leave out a line
// they cannot read or stop at a failed step, receiving must not bring in part
// of an order, so either fails the conversion.
std::vector<StoredLine> order_items_to_receive(db::Connection& conn, std::int64_t po_id) {
    auto st = conn.prepare(
        "SELECT product_id, product_name, COALESCE(hsn_code,''), quantity, unit_price, gst_rate, gst_amount, "
        "line_total FROM purchase_order_items WHERE po_id = ?1 ORDER BY id");
    st.bind(1, po_id);
    std::vector<StoredLine> items;
    while (st.step()) items.push_back(db::read_record<StoredLine>(st));
    return items;
}

// The stored status, or none when there is no such order or it cannot be read.
std::optional<std::string> stored_status(db::Connection& conn, std::int64_t id) {
    try {
        return db::query_value<std::string>(conn, "SELECT status FROM purchase_orders WHERE id = ?1", id);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

constexpr const char* kAlreadyReceived = "This purchase order has already been received";

// An order converted once stays read-only, whatever its status says now.
bool was_converted(db::Connection& conn, std::int64_t id) {
    return db::query_value<std::int64_t>(
               conn, "SELECT COUNT(*) FROM purchase_orders WHERE id = ?1 AND converted_purchase_id IS NOT NULL", id)
               .value_or(0) > 0;
}

std::vector<PurchaseOrder> purchase_orders_get_all(DbState& state, const std::optional<std::string>& status) {
    auto db = db::lock(state);
    auto orders = map_rows(db.conn(),
                           PURCHASE_ORDER_SELECT
                           " WHERE (?1 = '' OR po.status = ?1) ORDER BY po.created_at DESC, po.id DESC",
                           db::read_record<PurchaseOrder>, status.value_or(""));
    for (auto& order : orders) order.items = load_purchase_order_items(db.conn(), order.id);
    return orders;
}

std::optional<PurchaseOrder> purchase_orders_get_by_id(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    auto order = map_one(db.conn(), PURCHASE_ORDER_SELECT " WHERE po.id = ?1", db::read_record<PurchaseOrder>, id);
    if (order) order->items = load_purchase_order_items(db.conn(), id);
    return order;
}

// The number is made inside the transaction, so it is committed with the
// order. The table's CHECK and foreign keys refuse a bad status, party or user.
Outcome<std::int64_t> purchase_orders_create(DbState& state, const Caller& caller, const CreatePurchaseOrder& data) {
    if (auto refused = acting_user_refusal(caller, data.user_id)) return fail(*refused);
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db::Transaction tx(db.conn());
    const auto number = documents::next_document_number(db.conn(), "purchase_orders", "po_number", "PO");
    db->execute(
        "INSERT INTO purchase_orders (po_number, party_id, user_id, subtotal, tax_amount, total, status, notes, "
        "expected_date) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
        number, data.party_id, data.user_id, data.subtotal, data.tax_amount, data.total, data.status.value_or("draft"),
        data.notes, data.expected_date);
    const std::int64_t id = db->last_insert_rowid();
    insert_purchase_order_items(db.conn(), id, data.items);
    tx.commit();
    return id;
}

// Replaces the header fields and every line; the status and the creator
// stay whatever `data` says.
Outcome<void> purchase_orders_update(DbState& state, std::int64_t id, const CreatePurchaseOrder& data) {
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    const auto status = stored_status(db.conn(), id);
    if (!status) return fail("Purchase order not found");
    if (was_converted(db.conn(), id)) return fail(kAlreadyReceived);
    if (*status == "received" || *status == "cancelled")
        return fail(fmt::format("A {} purchase order cannot be edited", *status));

    db::Transaction tx(db.conn());
    db->execute(
        "UPDATE purchase_orders SET party_id=?1, subtotal=?2, tax_amount=?3, total=?4, notes=?5, expected_date=?6, "
        "updated_at=datetime('now') WHERE id=?7",
        data.party_id, data.subtotal, data.tax_amount, data.total, data.notes, data.expected_date, id);
    db->execute("DELETE FROM purchase_order_items WHERE po_id = ?1", id);
    insert_purchase_order_items(db.conn(), id, data.items);
    tx.commit();
    return {};
}

// Any status may follow any other, and an id that names no order changes
// nothing. Setting 'received' here moves no stock.
Outcome<void> purchase_orders_update_status(DbState& state, std::int64_t id, const std::string& status) {
    if (std::find(kStatuses.begin(), kStatuses.end(), status) == kStatuses.end())
        return fail(fmt::format("Unknown status '{}'", status));
    auto db = db::lock(state);
    db->execute("UPDATE purchase_orders SET status = ?1, updated_at = datetime('now') WHERE id = ?2", status, id);
    return {};
}

Outcome<void> purchase_orders_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    const auto status = stored_status(db.conn(), id);
    if (!status) return fail("Purchase order not found");
    if (was_converted(db.conn(), id)) return fail(kAlreadyReceived);
    if (*status == "received") return fail("A received purchase order cannot be deleted");
    db::Transaction tx(db.conn());
    db->execute("DELETE FROM purchase_order_items WHERE po_id = ?1", id);
    db->execute("DELETE FROM purchase_orders WHERE id = ?1", id);
    tx.commit();
    return {};
}

struct OrderToReceive {
    std::string status;
    std::optional<std::int64_t> party_id;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::optional<std::string> notes;
    std::optional<std::int64_t> converted_purchase_id;
};
FIELDS(OrderToReceive, status, party_id, subtotal, tax_amount, total, notes, converted_purchase_id)

// Receives the order into a PUR-numbered purchase with its totals, notes and
// lines. An order that was converted once is refused whatever its status
// says now: a status changed back by hand must not bring the goods in twice.
Outcome<std::int64_t> purchase_orders_convert_to_purchase(DbState& state, const Caller& caller, std::int64_t id,
                                                          std::int64_t user_id) {
    if (auto refused = acting_user_refusal(caller, user_id)) return fail(*refused);
    auto db = db::lock(state);
    const auto order = db::query_one_or_none<OrderToReceive>(
        db.conn(),
        "SELECT status, party_id, subtotal, tax_amount, total, notes, converted_purchase_id FROM purchase_orders "
        "WHERE id = ?1",
        id);
    if (!order) return fail("Purchase order not found");
    if (order->status == "received" || order->converted_purchase_id)
        return fail(kAlreadyReceived);
    if (order->status == "cancelled") return fail("A cancelled purchase order cannot be received");
    const auto items = order_items_to_receive(db.conn(), id);
    if (items.empty()) return fail("This purchase order has no line items");

    // Before the transaction: a supplier row made here stays if the rest fails.
    const auto supplier_id = resolve_party_supplier(db.conn(), order->party_id);
    const auto number = documents::next_document_number(db.conn(), "purchases", "purchase_number", "PUR");

    std::vector<PurchaseItem> lines;
    lines.reserve(items.size());
    for (const auto& item : items)
        lines.push_back({item.product_id, item.product_name, item.hsn_code, item.quantity, item.unit_price,
                         item.gst_rate, item.gst_amount, item.line_total});

    db::Transaction tx(db.conn());
    db->execute(
        "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, total, notes, "
        "purchase_date) VALUES (?1,?2,?3,?4,?5,?6,?7,datetime('now', 'localtime'))",
        number, supplier_id, user_id, order->subtotal, order->tax_amount, order->total, order->notes);
    const std::int64_t purchase_id = db->last_insert_rowid();
    store_purchase_lines(db.conn(), purchase_id, user_id, lines);
    db->execute(
        "UPDATE purchase_orders SET status = 'received', converted_purchase_id = ?1, updated_at = datetime('now') "
        "WHERE id = ?2",
        purchase_id, id);
    tx.commit();
    return purchase_id;
}

#undef PURCHASE_ORDER_SELECT

}  // namespace

void register_purchase_orders(Registry& r) {
    r.add("purchase_orders_get_all", Access::manager, purchase_orders_get_all, "status");
    r.add("purchase_orders_get_by_id", Access::manager, purchase_orders_get_by_id, "id");
    r.add("purchase_orders_create", Access::manager, purchase_orders_create, "data");
    r.add("purchase_orders_update", Access::manager, purchase_orders_update, "id", "data");
    r.add("purchase_orders_update_status", Access::manager, purchase_orders_update_status, "id", "status");
    r.add("purchase_orders_delete", Access::manager, purchase_orders_delete, "id");
    r.add("purchase_orders_convert_to_purchase", Access::manager, purchase_orders_convert_to_purchase, "id", "userId");
}

}  // namespace corvello::commands
