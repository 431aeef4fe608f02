#pragma once
// A restaurant table's kept order is the held_bills row carrying its table
// id. Every save replaces the row and ids are never reused, so the row's id
// is the order's revision: a till that saves or charges the order names the
// revision it last read, and a different one means another till got there
// first. Read it inside the transaction that acts on it, under the lock.
#include "db/sqlite.hpp"

#include <cstdint>
#include <optional>

namespace corvello::commands::table_orders {

inline constexpr const char* kChanged = "This table's order was changed at another till";
inline constexpr const char* kCharged = "This table's order was already charged at another till";

// The id of the table's kept order; nullopt when it has none.
inline std::optional<std::int64_t> revision(db::Connection& conn, std::int64_t table_id) {
    return db::query_value<std::int64_t>(
        conn, "SELECT id FROM held_bills WHERE table_id = ?1 ORDER BY id DESC LIMIT 1", table_id);
}

}  // namespace corvello::commands::table_orders
