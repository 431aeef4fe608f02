// Held bills: carts parked at the till and resumed later. Resuming takes the
// row (deletes it and answers it), so of two tills resuming one bill only the
// first gets it; nothing else expires them. A restaurant table's open bill is
// kept here too, as the one row carrying its table id; its id is the order's
// revision (commands/table_orders.hpp), and paying the bill removes it.
#include "commands/amounts.hpp"
#include "commands/table_orders.hpp"
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct CreateHeldBill {
    std::string label;
    std::int64_t user_id = 0;
    std::optional<std::int64_t> table_id;
    std::optional<std::int64_t> customer_id;
    std::string items_json;  // the cart as the screen wrote it; never read here
    std::optional<double> discount_amount;
    std::optional<std::string> discount_type;
    std::optional<std::string> notes;
};
FIELDS(CreateHeldBill, label, user_id, table_id, customer_id, items_json, discount_amount, discount_type, notes)

// A table's open bill as it stands now; no items_json means nothing is left
// to keep. `revision` is the kept row the page last read (null: none).
struct KeepTableBill {
    std::int64_t table_id = 0;
    std::string label;
    std::int64_t user_id = 0;
    std::optional<std::string> items_json;
    std::optional<std::int64_t> revision;
};
FIELDS(KeepTableBill, table_id, label, user_id, items_json, revision)

struct HeldBill {
    std::int64_t id = 0;
    std::string label;
    std::int64_t user_id = 0;
    std::optional<std::int64_t> table_id;
    std::optional<std::int64_t> customer_id;
    std::string items_json;
    double discount_amount = 0;
    std::optional<std::string> discount_type;
    std::optional<std::string> notes;
    std::string created_at;
};
FIELDS(HeldBill, id, label, user_id, table_id, customer_id, items_json, discount_amount, discount_type, notes,
       created_at)

// An absent discount type is stored as NULL: the insert names the column,
// so its default does not apply.
Outcome<std::int64_t> held_bills_create(DbState& state, const Caller& caller, const CreateHeldBill& b) {
    if (auto refused = acting_user_refusal(caller, b.user_id)) return fail(*refused);
    if (!amounts_in_range(b)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db->execute(
        "INSERT INTO held_bills (label, user_id, table_id, customer_id, items_json, discount_amount, discount_type, "
        "notes) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
        b.label, b.user_id, b.table_id, b.customer_id, b.items_json, b.discount_amount.value_or(0.0), b.discount_type,
        b.notes);
    return db->last_insert_rowid();
}

// Replaces the table's kept bill in one transaction, so the table never has
// two or, after a failure, none. A keep made from another revision than the
// one kept now would overwrite another till's work: it is refused and writes
// nothing. Returns the new row's id, or null when the table's bill was only
// removed.
Outcome<std::optional<std::int64_t>> held_bills_keep_for_table(DbState& state, const Caller& caller,
                                                               const KeepTableBill& b) {
    if (auto refused = acting_user_refusal(caller, b.user_id)) return fail(*refused);
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    if (table_orders::revision(conn, b.table_id) != b.revision) return fail(table_orders::kChanged);
    conn.execute("DELETE FROM held_bills WHERE table_id = ?1", b.table_id);
    std::optional<std::int64_t> kept;
    if (b.items_json) {
        conn.execute("INSERT INTO held_bills (label, user_id, table_id, items_json) VALUES (?1,?2,?3,?4)", b.label,
                     b.user_id, b.table_id, *b.items_json);
        kept = conn.last_insert_rowid();
    }
    tx.commit();
    return kept;
}

// Every user's held bills, newest first (same-second rows newest id first).
std::vector<HeldBill> held_bills_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<HeldBill>(
        db.conn(),
        "SELECT id, label, user_id, table_id, customer_id, items_json, discount_amount, discount_type, notes, "
        "created_at FROM held_bills ORDER BY created_at DESC, id DESC");
}

// Deleting an id that does not exist changes nothing and succeeds.
Outcome<void> held_bills_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("DELETE FROM held_bills WHERE id = ?1", id);
    return {};
}

// Resuming: the bill is deleted and answered by one statement, so a second
// till finds nothing to take. A table's kept order stays with its table.
Outcome<HeldBill> held_bills_take(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    auto taken = db::query_list<HeldBill>(
        conn,
        "DELETE FROM held_bills WHERE id = ?1 AND table_id IS NULL RETURNING id, label, user_id, table_id, "
        "customer_id, items_json, discount_amount, discount_type, notes, created_at",
        id);
    if (taken.empty()) {
        const bool table_order = db::query_value<std::int64_t>(conn, "SELECT 1 FROM held_bills WHERE id = ?1", id)
                                     .has_value();
        return fail(table_order ? "This bill is a table's order: open the table to charge it"
                                : "This bill was already resumed at another till");
    }
    tx.commit();
    return taken.front();
}

}  // namespace

void register_held_bills(Registry& r) {
    r.add("held_bills_create", Access::signed_in, held_bills_create, "data");
    r.add("held_bills_get_all", Access::signed_in, held_bills_get_all);
    r.add("held_bills_delete", Access::signed_in, held_bills_delete, "id");
    r.add("held_bills_take", Access::signed_in, held_bills_take, "id");
    r.add("held_bills_keep_for_table", Access::signed_in, held_bills_keep_for_table, "data");
}

}  // namespace corvello::commands
