#pragma once
// Readable document numbers: PREFIX-YYYYMMDD-NNNN, the date local, the
// sequence one more than that of the newest row (highest id) of the same
// prefix and day, at least four digits (9999 is followed by 10000).
//
// Contract:
// - Call it under the DbState lock, and insert the row that carries the
//   number before the lock is released: the lock is what keeps two documents
//   from taking one number; the column's UNIQUE constraint is the last guard.
// - `table` and `column` are fixed names from the code, never input: they
//   are written into the statement. Only the LIKE pattern is bound.
// - It never fails: a failed lookup, no row, or a suffix that is not a plain
//   64-bit integer (or whose successor would overflow) gives sequence 1.
// - It only reads; nothing is reserved.
#include "db/sqlite.hpp"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace corvello::documents {

std::string next_document_number(db::Connection& conn, std::string_view table, std::string_view column,
                                 std::string_view prefix);

// The same, for a given moment (tests pin the local day with it).
std::string next_document_number_at(db::Connection& conn, std::string_view table, std::string_view column,
                                    std::string_view prefix, std::time_t now);

// The sequence that follows a stored number: its part after the last "-"
// read as a signed 64-bit integer, plus one; nullopt when it is not one.
std::optional<std::int64_t> following_sequence(std::string_view number);

}  // namespace corvello::documents
