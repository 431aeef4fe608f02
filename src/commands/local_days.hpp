#pragma once
// Stored times are UTC text; the days people pick and read are the
// computer's local days. Every command that takes a day or groups by one
// writes its SQL through these, so there is one way of doing it. The engine
// works out the bounds from the process's zone (the C library's, as the page
// shares the computer), and the stored column stays bare on its side of the
// comparison so its index still serves the range.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace corvello::commands::local_days {

// A text that is no day (an empty field) keeps comparing as text, so an
// empty `from` bounds nothing and an empty `to` holds nothing, as before.

// `column` at or after the start of the local day (or local time) bound at ?`param`.
inline std::string from_clause(std::string_view column, int param) {
    return fmt::format("{0} >= COALESCE(datetime(?{1}, 'utc'), ?{1})", column, param);
}

// `column` before the start of the local day after the one bound at
// ?`param`: the whole day counts, whether a time is given with it or not.
inline std::string to_clause(std::string_view column, int param) {
    return fmt::format("{0} < COALESCE(datetime(?{1}, 'start of day', '+1 day', 'utc'), ?{1} || ' 23:59:59')",
                       column, param);
}

// Both bounds of one local day bound at ?`param`.
inline std::string day_clause(std::string_view column, int param) {
    return from_clause(column, param) + " AND " + to_clause(column, param);
}

// The label of the local period a stored time falls in, as strftime writes
// `format`. Only fixed formats of our own reach this.
inline std::string period_of(std::string_view format, std::string_view column) {
    return fmt::format("strftime('{}', {}, 'localtime')", format, column);
}

}  // namespace corvello::commands::local_days

// Today's local date, for calendar columns ("YYYY-MM-DD"); a literal, so it
// joins the statements written as one.
#define LOCAL_TODAY "date('now', 'localtime')"
