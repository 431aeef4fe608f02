#pragma once
// Every open bill lives in held_bills: a restaurant table's kept order is the
// row carrying its table id, a user's counter bill the row carrying the
// user's id in counter_user_id, and the rest are held bills. Every save
// replaces the row and ids are never reused, so a row's id is the bill's
// revision: a till that saves, charges or takes a bill names the revision it
// last read, and a different one means another till got there first.
//
// Whenever a row goes away its ending is written to bill_endings, so a till
// still naming it is told how it ended (changed, charged as which invoice,
// deleted, resumed, held) as a value beside the text.
//
// Contract: call everything here under the lock, inside the transaction
// that acts on the bill; every write throws DbError on failure.
#include "db/sqlite.hpp"
#include "record/outcome.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvello::commands::kept_bills {

// The endings, as the page reads them.
inline constexpr const char* kChanged = "changed";
inline constexpr const char* kCharged = "charged";
inline constexpr const char* kDeleted = "deleted";
inline constexpr const char* kResumed = "resumed";
inline constexpr const char* kHeld = "held";

// How a kind of bill words each ending for a till still naming an old
// revision. `otherwise` is the reason given when nothing later is known.
struct Texts {
    const char* changed;
    const char* charged;
    const char* deleted;
    const char* resumed;
    const char* held;
    const char* otherwise = kChanged;
};

extern const Texts kTableTexts;
extern const Texts kCounterTexts;
extern const Texts kHeldTexts;

// The id of the table's kept order; nullopt when it has none.
std::optional<std::int64_t> table_revision(db::Connection& conn, std::int64_t table_id);

// The id of the user's kept counter bill; nullopt when none is kept.
std::optional<std::int64_t> counter_revision(db::Connection& conn, std::int64_t user_id);

// Records how the revision ended; `next` is the row that replaced it, if any.
struct Ending {
    const char* ending = kChanged;
    std::optional<std::int64_t> next;
    std::optional<std::int64_t> sale_id;
    std::optional<std::string> invoice_number;
};
void record_ending(db::Connection& conn, std::int64_t revision, const Ending& ending);

// The refusal for a till naming `named` where another revision (or none) is
// kept now: the ending of the last row `named` led to, worded by `texts`.
Failure stale(db::Connection& conn, std::optional<std::int64_t> named, const Texts& texts);

// Deletes the row and records its ending, in the caller's transaction.
void end_row(db::Connection& conn, std::int64_t id, const Ending& ending);

// Deletes every row kept for the table (one, unless an older caller added
// more) and answers their ids, for the caller to record their endings.
std::vector<std::int64_t> remove_table_order(db::Connection& conn, std::int64_t table_id);

// Sets the table's status from its kept order: occupied with one, else
// vacant unless it is reserved.
void follow_order(db::Connection& conn, std::int64_t table_id);

// The user's counter bill (if any) turned into a held bill with the label,
// keeping its text and customer; answers the held bill's id.
std::optional<std::int64_t> hold_counter(db::Connection& conn, std::int64_t user_id, const std::string& label);

}  // namespace corvello::commands::kept_bills
