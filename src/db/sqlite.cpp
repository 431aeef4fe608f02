#include "db/sqlite.hpp"

namespace corvello::db {

namespace fault {
namespace {
thread_local std::int64_t countdown = 0;  // 0: not armed
thread_local std::int64_t counted = 0;
thread_local bool rolls_back = false;
thread_local bool did_fire = false;
}  // namespace

void arm(std::int64_t n, bool ends_transaction) {
    countdown = n;
    counted = 0;
    rolls_back = ends_transaction;
    did_fire = false;
}
void disarm() {
    countdown = 0;
    counted = 0;
}
bool fired() { return did_fire; }
std::int64_t calls() { return counted; }

}  // namespace fault

namespace {

// Counts one engine call and throws when it is the armed one.
inline void engine_call(sqlite3* db) {
    ++fault::counted;
    if (fault::countdown == 0 || --fault::countdown != 0) [[likely]]
        return;
    fault::did_fire = true;
    if (fault::rolls_back && db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw DbError(SQLITE_IOERR, "disk I/O error");
}

}  // namespace

Connection Connection::open(const std::string& path, int flags) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
        sqlite3_close_v2(h);
        throw DbError(rc, message);
    }
    return Connection(h);
}

void Connection::close() {
    if (h_) sqlite3_close_v2(h_);
    h_ = nullptr;
}

void Connection::exec(const char* sql) {
    engine_call(h_);
    char* err = nullptr;
    int rc = sqlite3_exec(h_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = err ? err : sqlite3_errmsg(h_);
        sqlite3_free(err);
        throw DbError(rc, message);
    }
}

Statement Connection::prepare(std::string_view sql) {
    engine_call(h_);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(h_, sql.data(), static_cast<int>(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) throw DbError(rc, sqlite3_errmsg(h_));
    return Statement(h_, s);
}

void Statement::throw_error(int rc) const { throw DbError(rc, sqlite3_errmsg(db_)); }

void Statement::bind(int index, std::nullptr_t) {
    if (int rc = sqlite3_bind_null(s_, index); rc != SQLITE_OK) throw_error(rc);
}
void Statement::bind(int index, std::int64_t v) {
    if (int rc = sqlite3_bind_int64(s_, index, v); rc != SQLITE_OK) throw_error(rc);
}
void Statement::bind(int index, double v) {
    if (int rc = sqlite3_bind_double(s_, index, v); rc != SQLITE_OK) throw_error(rc);
}
void Statement::bind(int index, std::string_view v) {
    if (int rc = sqlite3_bind_text64(s_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8); rc != SQLITE_OK)
        throw_error(rc);
}

bool Statement::step() {
    engine_call(db_);
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw_error(rc);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

std::int64_t column_int(sqlite3_stmt* s, int col) {
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) throw ColumnError("Invalid column type");
    return sqlite3_column_int64(s, col);
}

double column_double(sqlite3_stmt* s, int col) {
    int t = sqlite3_column_type(s, col);
    if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) throw ColumnError("Invalid column type");
    return sqlite3_column_double(s, col);
}

std::string column_text(sqlite3_stmt* s, int col) {
    if (sqlite3_column_type(s, col) != SQLITE_TEXT) throw ColumnError("Invalid column type");
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
}

Transaction::Transaction(Connection& c) : conn_(c) { conn_.exec("BEGIN DEFERRED"); }

Transaction::~Transaction() {
    if (!done_) sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    conn_.exec("COMMIT");
    done_ = true;
}

}  // namespace corvello::db
