// Held bills: carts parked at the till and resumed later, and the bills kept
// open (commands/kept_bills.hpp): a restaurant table's order and each user's
// counter bill. Resuming takes the row (deletes it and answers it), so of two
// tills resuming one bill only the first gets it; nothing else expires them.
// Every move between kept and held is one transaction.
#include "commands/amounts.hpp"
#include "commands/kept_bills.hpp"
#include "commands/parties.hpp"
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

namespace kb = kept_bills;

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
// `customer_id` names the bill's party, kept as its customer row (as a sale
// keeps it); the page reads the buyer back from the text.
struct KeepTableBill {
    std::int64_t table_id = 0;
    std::string label;
    std::int64_t user_id = 0;
    std::optional<std::string> items_json;
    std::optional<std::int64_t> revision;
    std::optional<std::int64_t> customer_id;
};
FIELDS(KeepTableBill, table_id, label, user_id, items_json, revision, customer_id)

// The caller's counter bill as it stands now, from the revision last read.
struct KeepCounterBill {
    std::optional<std::int64_t> revision;
    std::optional<std::string> items_json;
    std::optional<std::int64_t> customer_id;
};
FIELDS(KeepCounterBill, revision, items_json, customer_id)

struct HoldCounterBill {
    std::optional<std::int64_t> revision;
    std::string label;
};
FIELDS(HoldCounterBill, revision, label)

struct ResumeHeldBill {
    std::int64_t id = 0;
    std::optional<std::int64_t> counter_revision;  // the caller's counter bill as last read (null: none)
};
FIELDS(ResumeHeldBill, id, counter_revision)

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

struct Resumed {
    HeldBill bill;  // the caller's counter bill now
    std::optional<std::int64_t> parked_id;  // the held bill made of what the counter had
};
FIELDS(Resumed, bill, parked_id)

constexpr const char* kHeldBillColumns =
    "id, label, user_id, table_id, customer_id, items_json, discount_amount, discount_type, notes, created_at";

constexpr const char* kTableOrder = "This bill is a table's order: open the table to charge it";
constexpr const char* kOpenAtATill = "This bill is open at a till";
// What a counter bill is listed under while it is kept (it is not listed).
constexpr const char* kCounterLabel = "Counter";

// The row as a record; a failing read throws, so a failure is never taken
// for a missing bill.
std::optional<HeldBill> read_bill(db::Connection& conn, std::string_view sql, std::int64_t id) {
    auto st = conn.prepare(sql);
    st.bind_all(id);
    if (!st.step()) return std::nullopt;
    return db::read_record<HeldBill>(st);
}

std::optional<HeldBill> bill_by_id(db::Connection& conn, std::int64_t id) {
    return read_bill(conn, std::string("SELECT ") + kHeldBillColumns + " FROM held_bills WHERE id = ?1", id);
}

// An absent discount type is stored as NULL: the insert names the column,
// so its default does not apply. A bill made for a table takes the table.
Outcome<std::int64_t> held_bills_create(DbState& state, const Caller& caller, const CreateHeldBill& b) {
    if (auto refused = acting_user_refusal(caller, b.user_id)) return fail(*refused);
    if (!amounts_in_range(b)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    conn.execute(
        "INSERT INTO held_bills (label, user_id, table_id, customer_id, items_json, discount_amount, discount_type, "
        "notes) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
        b.label, b.user_id, b.table_id, b.customer_id, b.items_json, b.discount_amount.value_or(0.0), b.discount_type,
        b.notes);
    const std::int64_t id = conn.last_insert_rowid();
    if (b.table_id) kb::follow_order(conn, *b.table_id);
    tx.commit();
    return id;
}

// Replaces the table's kept bill in one transaction, so the table never has
// two or, after a failure, none; the table's status follows. A keep made from
// another revision than the one kept now would overwrite another till's
// work: it is refused with how that revision ended and writes nothing.
// Returns the new row's id, or null when the table's bill was only removed.
Outcome<std::optional<std::int64_t>> held_bills_keep_for_table(DbState& state, const Caller& caller,
                                                               const KeepTableBill& b) {
    if (auto refused = acting_user_refusal(caller, b.user_id)) return fail(*refused);
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    const auto kept = kb::table_revision(conn, b.table_id);
    if (kept != b.revision) return kb::stale(conn, b.revision, kb::kTableTexts);
    const auto replaced = kb::remove_table_order(conn, b.table_id);
    std::optional<std::int64_t> next;
    if (b.items_json) {
        conn.execute(
            "INSERT INTO held_bills (label, user_id, table_id, customer_id, items_json) VALUES (?1,?2,?3,?4,?5)",
            b.label, b.user_id, b.table_id, resolve_party_customer(conn, b.customer_id), *b.items_json);
        next = conn.last_insert_rowid();
    }
    for (const auto id : replaced)
        kb::record_ending(conn, id, {.ending = next ? kb::kChanged : kb::kDeleted, .next = next});
    kb::follow_order(conn, b.table_id);
    tx.commit();
    return next;
}

// The caller's kept counter bill; null when none is kept.
std::optional<HeldBill> counter_bill_get(DbState& state, const Caller& caller) {
    auto db = db::lock(state);
    auto st = db->prepare(std::string("SELECT ") + kHeldBillColumns + " FROM held_bills WHERE counter_user_id = ?1");
    st.bind_all(caller.user_id);
    if (!st.step()) return std::nullopt;
    return db::read_record<HeldBill>(st);
}

// Saves the caller's counter bill as it stands now, the way a table's order
// is kept: only from the revision kept now (one login on two tills shares
// the bill), else refused with how that revision ended. Returns the new
// revision, or null when nothing is kept now.
Outcome<std::optional<std::int64_t>> counter_bill_keep(DbState& state, const Caller& caller,
                                                       const KeepCounterBill& b) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    const auto kept = kb::counter_revision(conn, caller.user_id);
    if (kept != b.revision) return kb::stale(conn, b.revision, kb::kCounterTexts);
    if (kept) conn.execute("DELETE FROM held_bills WHERE id = ?1", *kept);
    std::optional<std::int64_t> next;
    if (b.items_json) {
        conn.execute(
            "INSERT INTO held_bills (label, user_id, counter_user_id, customer_id, items_json) "
            "VALUES (?1,?2,?2,?3,?4)",
            kCounterLabel, caller.user_id, resolve_party_customer(conn, b.customer_id), *b.items_json);
        next = conn.last_insert_rowid();
    }
    if (kept) kb::record_ending(conn, *kept, {.ending = next ? kb::kChanged : kb::kDeleted, .next = next});
    tx.commit();
    return next;
}

// Hold: the caller's counter bill at `revision` becomes a held bill under
// the label, in one transaction; its customer and text go with it.
Outcome<std::int64_t> held_bills_hold_counter(DbState& state, const Caller& caller, const HoldCounterBill& b) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    const auto kept = kb::counter_revision(conn, caller.user_id);
    if (kept != b.revision) return kb::stale(conn, b.revision, kb::kCounterTexts);
    if (!kept) return fail("There is no bill to hold");
    const auto held = kb::hold_counter(conn, caller.user_id, b.label);
    tx.commit();
    return *held;
}

// Every user's held bills, newest first (same-second rows newest id first).
// Counter bills are open, not held: they are not listed.
std::vector<HeldBill> held_bills_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<HeldBill>(
        db.conn(), std::string("SELECT ") + kHeldBillColumns +
                       " FROM held_bills WHERE counter_user_id IS NULL ORDER BY created_at DESC, id DESC");
}

// Deleting an id that does not exist changes nothing and succeeds. A deleted
// table's order frees its table.
Outcome<void> held_bills_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    const auto table = db::query_value<std::optional<std::int64_t>>(
        conn, "SELECT table_id FROM held_bills WHERE id = ?1", id);
    kb::end_row(conn, id, {.ending = kb::kDeleted});
    if (table && *table) kb::follow_order(conn, **table);
    tx.commit();
    return {};
}

// Why a held bill cannot be taken: a table's order or a bill open at a till
// is no held bill; one that is gone ended as its ending says.
Failure take_refusal(db::Connection& conn, std::int64_t id) {
    const auto table_order =
        db::query_value<bool>(conn, "SELECT table_id IS NOT NULL FROM held_bills WHERE id = ?1", id);
    if (table_order) return fail(*table_order ? kTableOrder : kOpenAtATill);
    return kb::stale(conn, id, kb::kHeldTexts);
}

// Deletes and answers held bill `id` in the caller's transaction; the
// caller records its ending.
Outcome<HeldBill> take(db::Connection& conn, std::int64_t id) {
    auto taken = read_bill(conn,
                           std::string("DELETE FROM held_bills WHERE id = ?1 AND table_id IS NULL AND "
                                       "counter_user_id IS NULL RETURNING ") +
                               kHeldBillColumns,
                           id);
    if (!taken) return take_refusal(conn, id);
    return *taken;
}

// Resuming for callers that keep the bill themselves: the bill is deleted
// and answered at once, so a second till finds nothing to take.
Outcome<HeldBill> held_bills_take(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    auto taken = take(conn, id);
    if (!taken) return taken;
    kb::record_ending(conn, id, {.ending = kb::kResumed});
    tx.commit();
    return taken;
}

// Resume: held bill `id` becomes the caller's counter bill, and the counter
// bill kept before (at `counter_revision`) is parked as a held bill, all in
// one transaction, so a refusal or a crash between the steps neither
// doubles a bill nor loses one.
Outcome<Resumed> held_bills_resume(DbState& state, const Caller& caller, const ResumeHeldBill& r) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    db::Transaction tx(conn);
    auto taken = take(conn, r.id);
    if (!taken) return taken.failure();
    const auto kept = kb::counter_revision(conn, caller.user_id);
    if (kept != r.counter_revision) return kb::stale(conn, r.counter_revision, kb::kCounterTexts);
    const auto parked = kb::hold_counter(conn, caller.user_id, "Auto-held");
    const HeldBill& bill = *taken;
    conn.execute(
        "INSERT INTO held_bills (label, user_id, counter_user_id, customer_id, items_json, discount_amount, "
        "discount_type, notes) VALUES (?1,?2,?2,?3,?4,?5,?6,?7)",
        bill.label, caller.user_id, bill.customer_id, bill.items_json, bill.discount_amount, bill.discount_type,
        bill.notes);
    const std::int64_t now_kept = conn.last_insert_rowid();
    kb::record_ending(conn, r.id, {.ending = kb::kResumed, .next = now_kept});
    auto resumed = bill_by_id(conn, now_kept);
    tx.commit();
    return Resumed{*resumed, parked};
}

}  // namespace

void register_held_bills(Registry& r) {
    r.add("held_bills_create", Access::signed_in, held_bills_create, "data");
    r.add("held_bills_get_all", Access::signed_in, held_bills_get_all);
    r.add("held_bills_delete", Access::signed_in, held_bills_delete, "id");
    r.add("held_bills_take", Access::signed_in, held_bills_take, "id");
    r.add("held_bills_keep_for_table", Access::signed_in, held_bills_keep_for_table, "data");
    r.add("held_bills_hold_counter", Access::signed_in, held_bills_hold_counter, "data");
    r.add("held_bills_resume", Access::signed_in, held_bills_resume, "data");
    r.add("counter_bill_get", Access::signed_in, counter_bill_get);
    r.add("counter_bill_keep", Access::signed_in, counter_bill_keep, "data");
}

}  // namespace corvello::commands
