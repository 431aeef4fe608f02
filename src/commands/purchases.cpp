// Purchasing: purchases entered directly, their list, and the older
// supplier list that purchases refer to.
#include "commands/amounts.hpp"
#include "commands/purchases.hpp"

#include "commands/document_numbers.hpp"
#include "commands/parties.hpp"
#include "commands/stock.hpp"
#include "dispatch/registry.hpp"

#include <ctime>

namespace corvello::commands {

// Enters purchases with their lines and stock movements, lists them by date, and keeps the
// supplier rows they point to. store_purchase_lines is shared with the receiving of purchase
// orders; it opens no transaction, so its caller must hold one for the header, lines and stock to
// be committed together. A direct purchase first turns a party's id into a supplier row and takes
// a number, then writes the header and passes its new id on for the lines. The supplier commands
// work on their table alone.
void store_purchase_lines(db::Connection& conn, std::int64_t purchase_id, std::int64_t user_id,
                          const std::vector<PurchaseItem>& lines) {
    if (lines.empty()) return;
    auto insert = conn.prepare(
        "INSERT INTO purchase_items (purchase_id, product_id, product_name, hsn_code, quantity, unit_price, "
        "gst_rate, tax_amount, line_total) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    for (const auto& line : lines) {
        // Needed before each new set of values: SQLite does not accept bindings on a statement
        // that was stepped and not reset.
        insert.reset();
        insert.bind_all(purchase_id, line.product_id, line.product_name, line.hsn_code, line.quantity,
                        line.unit_price, line.gst_rate, line.tax_amount, line.line_total);
        insert.run();
        // The positive change brings the goods into stock, and the line's unit price goes along as
        // the cost price. A product on two lines gets two movements, each with its own price.
        stock::record_movement(conn, {.product_id = line.product_id,
                                      .type = stock::kPurchase,
                                      .quantity_change = line.quantity,
                                      .reference_id = purchase_id,
                                      .user_id = user_id,
                                      .cost_price = line.unit_price});
    }
}

namespace {

struct CreatePurchase {
    std::optional<std::int64_t> supplier_id;  // a party's id
    std::int64_t user_id = 0;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::optional<std::string> notes;
    // When absent, the local time of entry is used.
    std::optional<std::string> purchase_date;
    std::vector<PurchaseItem> items;
};
FIELDS(CreatePurchase, supplier_id, user_id, subtotal, tax_amount, total, notes, purchase_date, items)

struct PurchaseSummary {
    std::int64_t id = 0;
    std::string purchase_number;
    std::optional<std::int64_t> supplier_id;
    // Null when the purchase has no supplier or the supplier's row is gone, because the list uses
    // a left join.
    std::optional<std::string> supplier_name;
    std::int64_t user_id = 0;
    double subtotal = 0;
    double tax_amount = 0;
    double total = 0;
    std::string status;
    std::optional<std::string> notes;
    std::string purchase_date;
};
// purchases_get_all selects its columns in this order, so a new field has to be added at the same
// place in both.
FIELDS(PurchaseSummary, id, purchase_number, supplier_id, supplier_name, user_id, subtotal, tax_amount, total, status,
       notes, purchase_date)

std::string local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Fills the caller's own struct, where plain localtime would hand out a buffer shared by the
    // whole process.
    localtime_r(&now, &tm);
    char buf[32];
    // Fixed-width parts, largest first, make text order the same as time order, which the list's
    // date filters and sorting depend on. SQLite's datetime('now', 'localtime') has the same form,
    // and received orders are dated with it.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The supplier row is resolved before the transaction, so one it creates
// stays when the purchase fails and is found again by the next attempt.
// Amounts are stored as the screen computed them.
Outcome<std::int64_t> purchases_create(DbState& state, const Caller& caller, const CreatePurchase& data) {
    if (auto refused = acting_user_refusal(caller, data.user_id)) return fail(*refused);
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    // The request carries a party's id, while the purchase row stores the supplier id that this
    // call gives for it.
    const auto supplier_id = resolve_party_supplier(db.conn(), data.supplier_id);
    const auto number = documents::next_document_number(db.conn(), "purchases", "purchase_number", "PO");
    const std::string date = data.purchase_date ? *data.purchase_date : local_now();

    db::Transaction tx(db.conn());
    db->execute(
        "INSERT INTO purchases (purchase_number, supplier_id, user_id, subtotal, tax_amount, total, notes, "
        "purchase_date) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
        number, supplier_id, data.user_id, data.subtotal, data.tax_amount, data.total, data.notes, date);
    // Taken before the lines go in, since their inserts change the last row id.
    const std::int64_t id = db->last_insert_rowid();
    store_purchase_lines(db.conn(), id, data.user_id, data.items);
    tx.commit();
    return id;
}

// purchase_date is stored local, so the local days compare with it as text;
// `to` covers its whole day.
// A statement that cannot run fails the call with the engine's text.
std::vector<PurchaseSummary> purchases_get_all(DbState& state, const std::optional<std::string>& from,
                                               const std::optional<std::string>& to) {
    auto db = db::lock(state);
    // The condition that always holds lets each optional filter start with AND, whether or not the
    // other is present.
    std::string sql =
        "SELECT p.id, p.purchase_number, p.supplier_id, s.name, p.user_id, p.subtotal, p.tax_amount, p.total, "
        "p.status, p.notes, p.purchase_date FROM purchases p LEFT JOIN suppliers s ON p.supplier_id = s.id "
        "WHERE 1=1";
    // Placeholders are numbered as filters are added, so `to` alone becomes ?1, and after `from`
    // it is ?2. The binding below must test the two in the same order.
    int next = 0;
    if (from) sql += fmt::format(" AND p.purchase_date >= ?{}", ++next);
    if (to) sql += fmt::format(" AND p.purchase_date <= ?{}", ++next);
    sql += " ORDER BY p.purchase_date DESC, p.id DESC";
    auto st = db->prepare(sql);
    int i = 0;
    // A bare day sorts before every time on that day, so `from` needs no time added.
    if (from) st.bind(++i, *from);
    // Without the added time, a purchase made at 14:10 on the last day would compare greater than
    // the bare day and drop out of the list.
    if (to) st.bind(++i, *to + " 23:59:59");
    return db::collect_rows<PurchaseSummary>(st);
}

// Serves both creating and updating a supplier. An update writes all five fields, so one left out
// of the request replaces the stored value instead of keeping it.
struct CreateSupplier {
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> address;
};
FIELDS(CreateSupplier, name, phone, email, gstin, address)

struct Supplier {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> address;
    bool is_active = true;
};
FIELDS(Supplier, id, name, phone, email, gstin, address, is_active)

// A list never fails: a statement that cannot even be prepared gives none.
std::vector<Supplier> suppliers_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<Supplier>(
        db.conn(),
        "SELECT id, name, phone, email, gstin, address, is_active FROM suppliers WHERE is_active = 1 ORDER BY name");
}

Outcome<std::int64_t> suppliers_create(DbState& state, const CreateSupplier& s) {
    auto db = db::lock(state);
    // Columns not named here get the table's defaults.
    db->execute("INSERT INTO suppliers (name, phone, email, gstin, address) VALUES (?1,?2,?3,?4,?5)", s.name,
                s.phone, s.email, s.gstin, s.address);
    return db->last_insert_rowid();
}

// state_code and is_active are not part of the record and stay as they are.
Outcome<void> suppliers_update(DbState& state, std::int64_t id, const CreateSupplier& s) {
    auto db = db::lock(state);
    // An id that names no supplier changes no row and still counts as success.
    db->execute("UPDATE suppliers SET name=?1, phone=?2, email=?3, gstin=?4, address=?5 WHERE id=?6", s.name,
                s.phone, s.email, s.gstin, s.address, id);
    return {};
}

}  // namespace

void register_purchases(Registry& r) {
    // Both dates are optional; with neither, the list holds every purchase.
    r.add("purchases_get_all", Access::manager, purchases_get_all, "from", "to");
    r.add("purchases_create", Access::manager, purchases_create, "data");
    r.add("suppliers_get_all", Access::manager, suppliers_get_all);
    r.add("suppliers_create", Access::manager, suppliers_create, "data");
    r.add("suppliers_update", Access::manager, suppliers_update, "id", "data");
}

}  // namespace corvello::commands
