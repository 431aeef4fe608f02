#pragma once
// A list result written straight from the statement's rows to JSON text,
// with no record in between: the same bytes as reading the rows into records
// (collect_rows) and writing the list, for lists too long to hold twice.
#include "db/sqlite.hpp"
#include "record/convert.hpp"

#include <string>
#include <string_view>

namespace corvello::db {

namespace detail {

// One column as the record member of type M would read and write it; throws
// ColumnError where reading the member would.
template <class M>
void append_column(std::string& out, sqlite3_stmt* s, int col) {
    if constexpr (is_optional<M>::value) {
        if (sqlite3_column_type(s, col) == SQLITE_NULL) out += "null";
        else append_column<typename M::value_type>(out, s, col);
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (sqlite3_column_type(s, col) != SQLITE_TEXT) throw ColumnError("Invalid column type");
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        append_json_string(out, std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
    } else {
        append_json(out, ColumnReader<M>::read(s, col));
    }
}

}  // namespace detail

// Appends every row of a prepared, bound statement as a JSON array of R
// objects. As in collect_rows, a row that cannot be read as R is left out
// and a failure while stepping ends the list with the rows written so far.
template <Record R>
void append_rows_json(Statement& st, std::string& out) {
    static_assert(field_count<R>() > 0, "a row has columns");
    out += '[';
    bool first = true;
    try {
        while (st.step()) {
            make_room(out);
            const std::size_t mark = out.size();
            try {
                if (!first) out += ',';
                const auto& keys = record_keys<R>();
                int col = 0;
                for_each_field<R>([&](const auto& f) {
                    using M = typename std::decay_t<decltype(f)>::type;
                    out += keys[static_cast<std::size_t>(col)];
                    detail::append_column<M>(out, st.handle(), col++);
                });
                out += '}';
                first = false;
            } catch (const ColumnError&) {
                out.resize(mark);
            }
        }
    } catch (const DbError&) {
    }
    out += ']';
}

// Prepares, binds and writes a list straight to JSON text; a statement that
// cannot even be prepared gives an empty list, as query_list_or_empty does.
template <Record R, class... A>
JsonText query_json_or_empty(Connection& conn, std::string_view sql, const A&... args) {
    JsonText out;
    try {
        auto st = conn.prepare(sql);
        st.bind_all(args...);
        append_rows_json<R>(st, out.text);
    } catch (const DbError&) {
        out.text = "[]";
    }
    return out;
}

}  // namespace corvello::db
