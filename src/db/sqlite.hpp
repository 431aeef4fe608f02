#pragma once
// A thin layer over the SQLite C interface: one connection, prepared
// statements with positional parameters, typed column reads that refuse a
// value of the wrong storage class, and a transaction that rolls back unless
// committed.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/fields.hpp"

namespace corvello::db {

// A statement the engine refused; what() is the engine's own text.
class DbError : public std::runtime_error {
public:
    DbError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A column whose stored value cannot be read as the asked type.
class ColumnError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;
class StatementCache;

// Test hook: fail a chosen engine call. Every prepare, every step (each row of
// a read counts) and every exec on this thread counts as one call; the n-th
// one from arming throws DbError(SQLITE_IOERR) instead of running. With
// `ends_transaction` the open transaction is also rolled back first, as the
// engine itself may do after an I/O or out-of-memory error. Not armed, the
// cost is one thread-local test per call.
namespace fault {
void arm(std::int64_t n, bool ends_transaction = false);
void disarm();
// Whether the armed failure was thrown since the last arm().
bool fired();
// Engine calls counted since the last arm() or disarm().
std::int64_t calls();
}  // namespace fault

// A connection keeps the statements it prepared, keyed by their text, and
// hands an idle one out again instead of preparing the text anew: a command
// on the main road then costs its steps, not its parsing. A statement goes
// back to the cache, reset and with its bindings cleared, when its Statement
// is destroyed (an exception included). Statements must not outlive their
// connection.
class Connection {
public:
    Connection();
    explicit Connection(sqlite3* handle);
    Connection(Connection&& o) noexcept;
    Connection& operator=(Connection&& o) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Statement texts are the program's own, so there are few of them; a
    // text beyond this many is prepared and finalized on each use.
    static constexpr std::size_t kCachedTextLimit = 512;

    // Opens with the given flags; throws DbError with the engine's text.
    static Connection open(const std::string& path, int flags);

    sqlite3* handle() const { return h_; }
    void exec(const char* sql);
    // The first statement of `sql`, from the cache when an idle one is there.
    Statement prepare(std::string_view sql);
    std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(h_); }
    std::int64_t changes() const { return sqlite3_changes64(h_); }
    std::string error_message() const { return h_ ? sqlite3_errmsg(h_) : "out of memory"; }
    // How many statement texts the cache holds, and how many times a text
    // was handed to the engine to prepare.
    std::size_t cached_texts() const;
    std::int64_t prepared_count() const;
    // A number that moves whenever the main database's content changes: by
    // this connection's commit, or by any other writer's (another connection
    // or process) at once, without a read: in WAL mode every writer counts
    // its commits in the log's shared index, which is read here. 0 when it
    // cannot tell (a file not in WAL mode, where another writer's commit
    // shows only once this connection reads).
    std::uint64_t data_version();

    // Registers a scalar SQL function the first time its name is asked for
    // on this connection; false when the engine refuses. Registering again
    // would expire every prepared statement of the connection.
    using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
    bool create_function(const char* name, int args, int flags, ScalarFunction fn);

    // Runs one statement with the given parameters and no result rows.
    template <class... A>
    std::int64_t execute(std::string_view sql, const A&... args);

private:
    void close();
    enum class Writers : std::uint8_t { unknown, shared_log, this_one_only, unseen };
    Writers find_writers() const;
    sqlite3* h_ = nullptr;
    std::unique_ptr<StatementCache> cache_;
    Writers writers_ = Writers::unknown;
};

// Where a cached statement goes back to when its Statement ends.
struct StatementSlot;

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* s, StatementSlot* slot = nullptr) : db_(db), s_(s), slot_(slot) {}
    Statement(Statement&& o) noexcept : db_(o.db_), s_(std::exchange(o.s_, nullptr)), slot_(o.slot_) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Finalizes the statement, or resets it and returns it to its cache.
    ~Statement();

    void bind(int index, std::nullptr_t);
    void bind(int index, std::int64_t v);
    void bind(int index, int v) { bind(index, static_cast<std::int64_t>(v)); }
    void bind(int index, bool v) { bind(index, static_cast<std::int64_t>(v ? 1 : 0)); }
    void bind(int index, double v);
    void bind(int index, std::string_view v);
    void bind(int index, const std::string& v) { bind(index, std::string_view(v)); }
    void bind(int index, const char* v) { bind(index, std::string_view(v)); }
    template <class T>
    void bind(int index, const std::optional<T>& v) {
        if (v) bind(index, *v);
        else bind(index, nullptr);
    }

    // Binds ?1, ?2 ... in order.
    template <class... A>
    Statement& bind_all(const A&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // True while a row is available; throws DbError on failure.
    bool step();
    // Steps to the end; throws DbError on failure.
    void run();
    void reset();

    int column_count() const { return sqlite3_column_count(s_); }
    sqlite3_stmt* handle() const { return s_; }
    bool is_null(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

    // Typed reads by position; throw ColumnError when the stored value has
    // another type (NULL into a non-optional, text into a number ...).
    template <class T>
    T get(int col) const;

private:
    [[noreturn]] void throw_error(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* s_;
    StatementSlot* slot_;
};

std::int64_t column_int(sqlite3_stmt* s, int col);
double column_double(sqlite3_stmt* s, int col);
std::string column_text(sqlite3_stmt* s, int col);

template <class T>
struct ColumnReader;

template <>
struct ColumnReader<std::int64_t> {
    static std::int64_t read(sqlite3_stmt* s, int c) { return column_int(s, c); }
};
template <>
struct ColumnReader<int> {
    static int read(sqlite3_stmt* s, int c) {
        auto v = column_int(s, c);
        if (v < INT32_MIN || v > INT32_MAX) throw ColumnError("integer out of range");
        return static_cast<int>(v);
    }
};
template <>
struct ColumnReader<bool> {
    static bool read(sqlite3_stmt* s, int c) { return column_int(s, c) != 0; }
};
template <>
struct ColumnReader<double> {
    static double read(sqlite3_stmt* s, int c) { return column_double(s, c); }
};
template <>
struct ColumnReader<std::string> {
    static std::string read(sqlite3_stmt* s, int c) { return column_text(s, c); }
};
template <class T>
struct ColumnReader<std::optional<T>> {
    static std::optional<T> read(sqlite3_stmt* s, int c) {
        if (sqlite3_column_type(s, c) == SQLITE_NULL) return std::nullopt;
        return ColumnReader<T>::read(s, c);
    }
};

class Statement;
template <class T>
T Statement::get(int col) const {
    return ColumnReader<T>::read(s_, col);
}

// Reads a record from the current row, its fields taken from the columns in
// declaration order.
template <class T>
struct is_list : std::false_type {};
template <class T, class A>
struct is_list<std::vector<T, A>> : std::true_type {};

// The record from the row's columns in order, from column `first` on.
template <Record R>
R read_record_from(const Statement& st, int first) {
    R r{};
    int col = first;
    for_each_field<R>([&](const auto& f) {
        using M = typename std::decay_t<decltype(f)>::type;
        // A list field (a document's lines) has no column: it is filled by a
        // second query, so the row's columns are the other fields in order.
        if constexpr (!is_list<M>::value) r.*(f.member) = st.get<M>(col++);
    });
    return r;
}

template <Record R>
R read_record(const Statement& st) {
    return read_record_from<R>(st, 0);
}

// Maps every row of a prepared, bound statement to a record by column
// position. A row that cannot be read as the record is left out; a failure
// while stepping ends the list with the rows read so far.
template <Record R>
std::vector<R> collect_rows(Statement& st) {
    std::vector<R> rows;
    try {
        while (st.step()) {
            try {
                rows.push_back(read_record<R>(st));
            } catch (const ColumnError&) {
            }
        }
    } catch (const DbError&) {
    }
    return rows;
}

// Prepares, binds and collects a query. Preparing may throw DbError.
template <Record R, class... A>
std::vector<R> query_list(Connection& conn, std::string_view sql, const A&... args) {
    auto st = conn.prepare(sql);
    st.bind_all(args...);
    return collect_rows<R>(st);
}

// The first row as a record, or nullopt when there is none or it cannot be
// read. Preparing and stepping may throw DbError.
template <Record R, class... A>
std::optional<R> query_one(Connection& conn, std::string_view sql, const A&... args) {
    auto st = conn.prepare(sql);
    st.bind_all(args...);
    if (!st.step()) return std::nullopt;
    try {
        return read_record<R>(st);
    } catch (const ColumnError&) {
        return std::nullopt;
    }
}

// For reads that have no failure result: a statement that cannot even be
// prepared or stepped gives an empty list ...
template <Record R, class... A>
std::vector<R> query_list_or_empty(Connection& conn, std::string_view sql, const A&... args) {
    try {
        return query_list<R>(conn, sql, args...);
    } catch (const DbError&) {
        return {};
    }
}

// ... or finds nothing.
template <Record R, class... A>
std::optional<R> query_one_or_none(Connection& conn, std::string_view sql, const A&... args) {
    try {
        return query_one<R>(conn, sql, args...);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// The first column of the first row, or nullopt when there is no row.
template <class T, class... A>
std::optional<T> query_value(Connection& conn, std::string_view sql, const A&... args) {
    auto st = conn.prepare(sql);
    st.bind_all(args...);
    if (!st.step()) return std::nullopt;
    return st.get<T>(0);
}

template <class... A>
std::int64_t Connection::execute(std::string_view sql, const A&... args) {
    auto st = prepare(sql);
    st.bind_all(args...);
    st.run();
    return changes();
}

// "BEGIN DEFERRED" now; "ROLLBACK" on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& c);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection& conn_;
    bool done_ = false;
};

}  // namespace corvello::db
