#pragma once
// Reading documents whose header rows are mapped by hand (their records also
// carry lines, so they cannot be read by column position alone).
#include "db/sqlite.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvello::commands {

// Every row of `sql` through `map_row` (which throws db::ColumnError for a
// row it cannot read). Never fails: an unreadable row is left out, a failed
// step keeps the rows read so far, a statement that cannot be prepared gives
// none.
template <class Row, class... A>
std::vector<Row> map_rows(db::Connection& conn, std::string_view sql, Row (*map_row)(const db::Statement&),
                          const A&... args) {
    std::vector<Row> rows;
    try {
        auto st = conn.prepare(sql);
        st.bind_all(args...);
        while (st.step()) {
            try {
                rows.push_back(map_row(st));
            } catch (const db::ColumnError&) {
            }
        }
    } catch (const db::DbError&) {
    }
    return rows;
}

// The first row of `sql` through `map_row`; none when there is no row, it
// cannot be read, or the statement fails.
template <class Row, class... A>
std::optional<Row> map_one(db::Connection& conn, std::string_view sql, Row (*map_row)(const db::Statement&),
                           const A&... args) {
    try {
        auto st = conn.prepare(sql);
        st.bind_all(args...);
        if (!st.step()) return std::nullopt;
        return map_row(st);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The rows of `sql` as (integer key, number) pairs: a document's lines
// summed once, then looked up per line. Throws db::DbError as the
// statement does.
template <class... A>
std::unordered_map<std::int64_t, double> sums_by_key(db::Connection& conn, std::string_view sql, const A&... args) {
    std::unordered_map<std::int64_t, double> sums;
    auto st = conn.prepare(sql);
    st.bind_all(args...);
    while (st.step()) sums[st.get<std::int64_t>(0)] = st.get<double>(1);
    return sums;
}

}  // namespace corvello::commands
