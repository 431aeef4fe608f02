// Held bills: carts parked at the till and resumed later. Resuming deletes
// the row; nothing else expires them. A restaurant table's open bill is kept
// here too, as the one row carrying its table id; paying the bill removes it.
#include "commands/amounts.hpp"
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

// A table's open bill as it stands now; no items_json means nothing is left to keep.
struct KeepTableBill {
    std::int64_t table_id = 0;
    std::string label;
    std::int64_t user_id = 0;
    std::optional<std::string> items_json;
};
FIELDS(KeepTableBill, table_id, label, user_id, items_json)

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
// two or, after a failure, none. Returns the new row's id, or null when the
// table's bill was only removed.
Outcome<std::optional<std::int64_t>> held_bills_keep_for_table(DbState& state, const Caller& caller,
                                                               const KeepTableBill& b) {
    if (auto refused = acting_user_refusal(caller, b.user_id)) return fail(*refused);
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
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

}  // namespace

void register_held_bills(Registry& r) {
    r.add("held_bills_create", Access::signed_in, held_bills_create, "data");
    r.add("held_bills_get_all", Access::signed_in, held_bills_get_all);
    r.add("held_bills_delete", Access::signed_in, held_bills_delete, "id");
    r.add("held_bills_keep_for_table", Access::signed_in, held_bills_keep_for_table, "data");
}

}  // namespace corvello::commands
