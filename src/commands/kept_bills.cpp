/*
 * Finds the current row of a table's order or a user's counter bill, and explains what became of a
 * row that is gone. A row's id serves as its revision, because a save replaces the row instead of
 * updating it. Each removed row can leave an ending in bill_endings, with the id of its successor,
 * and `stale` follows these links to word a refusal. Nothing here opens a transaction: callers
 * hold one around the removal, the ending and the table's status, so that these agree.
 */
#include "commands/kept_bills.hpp"

#include <string_view>

namespace corvello::commands::kept_bills {

// The values go by position: changed, charged, deleted, resumed, held. A table's order has no
// wording of its own for the last two, so they repeat the first; `otherwise` is left at its
// default.
const Texts kTableTexts{
    "This table's order was changed at another till",
    "This table's order was already charged at another till",
    "This table's order was deleted at another till",
    "This table's order was changed at another till",
    "This table's order was changed at another till",
};

const Texts kCounterTexts{
    "This bill was changed at another till",
    "This bill was already charged at another till",
    "This bill was deleted at another till",
    "This bill was already resumed at another till",
    "This bill was held at another till",
};

// A held bill that is gone was, unless its ending says otherwise, taken by
// another till.
const Texts kHeldTexts{
    "This bill was changed at another till",
    "This bill was already charged at another till",
    "This bill was deleted at another till",
    "This bill was already resumed at another till",
    "This bill was held at another till",
    kResumed,
};

namespace {

struct StoredEnding {
    std::string ending;
    std::optional<std::int64_t> next;
    std::optional<std::string> invoice_number;
};

// Nullopt means no ending is recorded, as for a row that is still kept.
std::optional<StoredEnding> stored_ending(db::Connection& conn, std::int64_t revision) {
    auto st = conn.prepare("SELECT ending, replaced_by, invoice_number FROM bill_endings WHERE revision = ?1");
    st.bind_all(revision);
    if (!st.step()) return std::nullopt;
    return StoredEnding{st.get<std::string>(0), st.get<std::optional<std::int64_t>>(1),
                        st.get<std::optional<std::string>>(2)};
}

// A day of saves on one table is a few thousand rows at most; the bound only
// guards against a cycle in a hand-edited file.
constexpr int kLongestChain = 100000;

// Where the revision's line of replacements ended: the first ending that is
// not a replacement, or nullopt when the line reaches a row still kept (or
// nothing is known of it).
std::optional<StoredEnding> last_ending(db::Connection& conn, std::int64_t revision) {
    // If 12 was changed into 15, 15 into 18, and 18 was charged, a page still holding 12 gets the
    // charge of 18. If 18 is still kept it has no ending, and the answer is nullopt.
    std::int64_t at = revision;
    for (int step = 0; step < kLongestChain; ++step) {
        auto ending = stored_ending(conn, at);
        if (!ending) return std::nullopt;
        // A resumed or held ending may name a successor too, but the walk stops there: that ending
        // is itself the answer.
        if (ending->ending != kChanged) return ending;
        if (!ending->next) return std::nullopt;
        at = *ending->next;
    }
    return std::nullopt;
}

// A reason that matches none of these is worded as a change.
const char* text_for(const Texts& texts, std::string_view reason) {
    if (reason == kCharged) return texts.charged;
    if (reason == kDeleted) return texts.deleted;
    if (reason == kResumed) return texts.resumed;
    if (reason == kHeld) return texts.held;
    return texts.changed;
}

}  // namespace

// held_bills_create can add a further row for the same table, so the newest id counts as the
// revision.
std::optional<std::int64_t> table_revision(db::Connection& conn, std::int64_t table_id) {
    return db::query_value<std::int64_t>(
        conn, "SELECT id FROM held_bills WHERE table_id = ?1 ORDER BY id DESC LIMIT 1", table_id);
}

std::optional<std::int64_t> counter_revision(db::Connection& conn, std::int64_t user_id) {
    return db::query_value<std::int64_t>(conn, "SELECT id FROM held_bills WHERE counter_user_id = ?1", user_id);
}

// A revision that already has an ending takes the newer one instead of failing on the conflict.
void record_ending(db::Connection& conn, std::int64_t revision, const Ending& ending) {
    conn.execute(
        "INSERT OR REPLACE INTO bill_endings (revision, ending, replaced_by, sale_id, invoice_number) "
        "VALUES (?1,?2,?3,?4,?5)",
        revision, ending.ending, ending.next, ending.sale_id, ending.invoice_number);
}

// Builds the refusal and writes nothing. Without a named revision, or when its line shows no final
// ending, the reason is the set's `otherwise`.
Failure stale(db::Connection& conn, std::optional<std::int64_t> named, const Texts& texts) {
    std::optional<StoredEnding> ending;
    if (named) ending = last_ending(conn, *named);
    if (!ending) return fail_because(texts.otherwise, text_for(texts, texts.otherwise));
    std::optional<std::string> invoice;
    // The invoice number is passed on for a charged bill alone, so the page can name the sale.
    if (ending->ending == kCharged) invoice = ending->invoice_number;
    return fail_because(ending->ending, text_for(texts, ending->ending), std::move(invoice));
}

// The ending is written only if a row was deleted, so an unknown id gains none and a bill already
// gone keeps the ending it had.
void end_row(db::Connection& conn, std::int64_t id, const Ending& ending) {
    if (conn.execute("DELETE FROM held_bills WHERE id = ?1", id) > 0) record_ending(conn, id, ending);
}

// Records no endings: the successor's id is not known until the caller has inserted it, so the
// removed ids are returned for the caller to record.
std::vector<std::int64_t> remove_table_order(db::Connection& conn, std::int64_t table_id) {
    std::vector<std::int64_t> ids;
    auto st = conn.prepare("DELETE FROM held_bills WHERE table_id = ?1 RETURNING id");
    st.bind_all(table_id);
    while (st.step()) ids.push_back(st.get<std::int64_t>(0));
    return ids;
}

// Call it after the table's rows have changed, since it reads what is there now. An open bill
// outranks a reservation, a reservation survives when no bill is left, and any other status
// becomes vacant.
void follow_order(db::Connection& conn, std::int64_t table_id) {
    conn.execute(
        "UPDATE tables_restaurant SET status = CASE "
        "WHEN EXISTS (SELECT 1 FROM held_bills WHERE table_id = ?1) THEN 'occupied' "
        "WHEN status = 'reserved' THEN 'reserved' ELSE 'vacant' END WHERE id = ?1",
        table_id);
}

// Null when the user has no counter bill. The copy names neither `table_id` nor `counter_user_id`,
// so the new row belongs to no table and no counter.
std::optional<std::int64_t> hold_counter(db::Connection& conn, std::int64_t user_id, const std::string& label) {
    const auto kept = counter_revision(conn, user_id);
    if (!kept) return std::nullopt;
    conn.execute(
        "INSERT INTO held_bills (label, user_id, customer_id, items_json, discount_amount, discount_type, notes) "
        "SELECT ?1, user_id, customer_id, items_json, discount_amount, discount_type, notes FROM held_bills "
        "WHERE id = ?2",
        label, *kept);
    // Read before end_row, whose own insert into bill_endings can move the connection's last
    // rowid.
    const std::int64_t held = conn.last_insert_rowid();
    // The old row goes last because the copy above selects from it. If 40 was kept and the copy is
    // 41, then 40 ends as held with 41 next, and 41 is returned.
    end_row(conn, *kept, {.ending = kHeld, .next = held});
    return held;
}

}  // namespace corvello::commands::kept_bills
