/*
 * Runs SQL through a per-connection cache of prepared statements and turns engine errors into
 * exceptions. Connection::prepare() lends out an idle statement or compiles a new one, and the
 * Statement's destructor gives it back to its slot. The cache must go before the handle closes,
 * and a Statement before its connection. Calls routed through engine_call() can be made to fail on
 * purpose, with counters kept per thread.
 */
#include "db/sqlite.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>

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
    // With arm(3) the countdown goes 3, 2, 1 and reaches 0 on the third call, which throws. It
    // then rests at 0, so later calls run normally until armed again.
    ++fault::counted;
    if (fault::countdown == 0 || --fault::countdown != 0) [[likely]]
        return;
    fault::did_fire = true;
    // Autocommit is off only while a transaction is open. The rollback goes straight to the
    // engine, so it is not counted as a call.
    if (fault::rolls_back && db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw DbError(SQLITE_IOERR, "disk I/O error");
}

}  // namespace

// Holds several statements of one text when they were in use at the same time, for example in
// nested reads. A statement lent out is not in the list.
struct StatementSlot {
    std::vector<sqlite3_stmt*> idle;
};

// Owns the idle statements. Slots are not erased while the cache lives, and map nodes do not move
// on a rehash, so a Statement may keep a plain pointer to its slot.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() {
        for (auto& [sql, slot] : slots_)
            for (sqlite3_stmt* s : slot.idle) sqlite3_finalize(s);
    }

    // The text's slot, made on first use; nullptr once the cache is full.
    StatementSlot* slot(std::string_view sql) {
        if (auto it = slots_.find(sql); it != slots_.end()) return &it->second;
        // The limit is tested after the lookup, so texts already known keep their slots when the
        // cache is full.
        if (slots_.size() >= Connection::kCachedTextLimit) return nullptr;
        return &slots_.try_emplace(std::string(sql)).first->second;
    }
    std::size_t size() const { return slots_.size(); }

    std::int64_t prepared = 0;
    std::vector<std::string> functions;  // registered on the connection

private:
    // Lets the map be searched with a string_view without building a string. The standard
    // guarantees that both hash alike for the same characters.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, StatementSlot, Hash, std::equal_to<>> slots_;
};

Connection::Connection() = default;
Connection::Connection(sqlite3* handle) : h_(handle), cache_(std::make_unique<StatementCache>()) {}
// The cache object keeps its address when its pointer moves, so slots held by live statements stay
// valid.
Connection::Connection(Connection&& o) noexcept
    : h_(std::exchange(o.h_, nullptr)), cache_(std::move(o.cache_)), writers_(std::exchange(o.writers_, Writers::unknown)) {}
Connection& Connection::operator=(Connection&& o) noexcept {
    // Without this test a self-assignment would close the handle it is about to keep.
    if (this != &o) {
        close();
        h_ = std::exchange(o.h_, nullptr);
        cache_ = std::move(o.cache_);
        writers_ = std::exchange(o.writers_, Writers::unknown);
    }
    return *this;
}
Connection::~Connection() { close(); }

Connection Connection::open(const std::string& path, int flags) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The engine usually gives a handle even when opening fails, and the message belongs to
        // it, so the text is copied before the close.
        std::string message = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
        sqlite3_close_v2(h);
        throw DbError(rc, message);
    }
    return Connection(h);
}

void Connection::close() {
    cache_.reset();  // finalizes the idle statements before the handle goes
    if (h_) sqlite3_close_v2(h_);
    h_ = nullptr;
}

std::size_t Connection::cached_texts() const { return cache_ ? cache_->size() : 0; }
std::int64_t Connection::prepared_count() const { return cache_ ? cache_->prepared : 0; }

namespace {

// The count of commits in the log's shared index: the third 32-bit word of
// the WAL-index header (sqlite.org/walformat.html, "iChange"), which every
// writer of the file moves as it commits, in whatever process. nullopt when
// the index is not mapped.
std::optional<std::uint32_t> log_commits(sqlite3* h) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
        file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return std::nullopt;
    volatile void* index = nullptr;
    constexpr int kIndexPage = 32768;  // the engine's own size of an index region
    // The 0 before the last argument asks not to create the region, so an index that does not
    // exist yet comes back as null.
    if (file->pMethods->xShmMap(file, 0, kIndexPage, 0, &index) != SQLITE_OK || !index) return std::nullopt;
    return static_cast<const volatile std::uint32_t*>(index)[2];
}

}  // namespace

// Asked once per connection: only a database in WAL mode has the shared
// index (asking for the index of another would make one), and only a
// database without a file has no other writer.
Connection::Writers Connection::find_writers() const {
    const char* file = sqlite3_db_filename(h_, "main");
    if (!file || !*file) return Writers::this_one_only;
    sqlite3_stmt* s = nullptr;
    std::string mode;
    // Prepared directly, so this query neither enters the cache nor counts as an engine call.
    if (sqlite3_prepare_v2(h_, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        if (const auto* text = sqlite3_column_text(s, 0)) mode = reinterpret_cast<const char*>(text);
    sqlite3_finalize(s);
    // A journal mode that could not be read leaves the text empty and ends as unseen, for which
    // data_version() gives 0.
    return mode == "wal" ? Writers::shared_log : Writers::unseen;
}

std::uint64_t Connection::data_version() {
    unsigned int own = 0;
    if (!h_ || sqlite3_file_control(h_, "main", SQLITE_FCNTL_DATA_VERSION, &own) != SQLITE_OK) return 0;
    if (writers_ == Writers::unknown) writers_ = find_writers();
    switch (writers_) {
        case Writers::this_one_only: return own;
        case Writers::shared_log:
            // Both counters share one number so that a move of either changes it: own 3 and
            // commits 7 give 3 * 2^32 + 7 = 12884901895. Compare results for equality, not order,
            // since the counters can wrap.
            if (const auto commits = log_commits(h_)) return (std::uint64_t{own} << 32) | *commits;
            return 0;
        default: return 0;
    }
}

bool Connection::create_function(const char* name, int args, int flags, ScalarFunction fn) {
    if (!cache_) return false;
    auto& known = cache_->functions;
    // Only the name is compared, so a second call with another argument count or function returns
    // true and leaves the first registration in place.
    if (std::find(known.begin(), known.end(), name) != known.end()) return true;
    if (sqlite3_create_function_v2(h_, name, args, flags, nullptr, fn, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    known.emplace_back(name);
    return true;
}

void Connection::exec(const char* sql) {
    engine_call(h_);
    char* err = nullptr;
    int rc = sqlite3_exec(h_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before its buffer is freed; freeing null does nothing.
        std::string message = err ? err : sqlite3_errmsg(h_);
        sqlite3_free(err);
        throw DbError(rc, message);
    }
}

Statement Connection::prepare(std::string_view sql) {
    engine_call(h_);
    StatementSlot* slot = cache_ ? cache_->slot(sql) : nullptr;
    // Taking the statement out of the slot keeps a nested use of the same text from resetting a
    // read still under way; it gets a statement of its own.
    if (slot && !slot->idle.empty()) {
        sqlite3_stmt* s = slot->idle.back();
        slot->idle.pop_back();
        return Statement(h_, s, slot);
    }
    sqlite3_stmt* s = nullptr;
    if (cache_) ++cache_->prepared;
    // The length is passed because a string_view need not end in a zero. The persistent flag tells
    // the engine that a cached statement will live long.
    int rc = sqlite3_prepare_v3(h_, sql.data(), static_cast<int>(sql.size()), slot ? SQLITE_PREPARE_PERSISTENT : 0,
                                &s, nullptr);
    if (rc != SQLITE_OK) throw DbError(rc, sqlite3_errmsg(h_));
    return Statement(h_, s, slot);
}

Statement::~Statement() {
    // A moved-from Statement has no handle and must not return it twice.
    if (!s_) return;
    if (slot_) {
        // Reset ends the statement's read or write and frees its copies of
        // the bound values; its result code repeats the last step's and
        // was already reported.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        // Growing the list can run out of memory, and a destructor must not throw, so the
        // statement is then finalized below.
        try {
            slot_->idle.push_back(s_);
            return;
        } catch (...) {
        }
    }
    sqlite3_finalize(s_);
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
    // SQLITE_TRANSIENT makes the engine copy the text, so the caller's buffer may end before the
    // step. A view with a null data pointer binds NULL, not an empty text.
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
    // Any rows are read and discarded, so a statement that returns some still runs to its end.
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

std::int64_t column_int(sqlite3_stmt* s, int col) {
    // The type is checked first because the engine would otherwise convert silently, reading the
    // text "abc" as 0.
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) throw ColumnError("Invalid column type");
    return sqlite3_column_int64(s, col);
}

double column_double(sqlite3_stmt* s, int col) {
    int t = sqlite3_column_type(s, col);
    // Integers are accepted too, since a whole number may be stored as one: 5 reads as 5.0.
    if (t != SQLITE_FLOAT && t != SQLITE_INTEGER) throw ColumnError("Invalid column type");
    return sqlite3_column_double(s, col);
}

std::string column_text(sqlite3_stmt* s, int col) {
    if (sqlite3_column_type(s, col) != SQLITE_TEXT) throw ColumnError("Invalid column type");
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    // The byte count is asked for after the text pointer, and it keeps any zero bytes inside the
    // value.
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
}

// Through the cache: a command's own statements are not the only ones worth
// keeping prepared.
Transaction::Transaction(Connection& c) : conn_(c) { conn_.prepare("BEGIN DEFERRED").run(); }

Transaction::~Transaction() {
    // Goes straight to the engine and ignores the result, so it cannot throw while an exception
    // unwinds. If the engine has already rolled back, this fails harmlessly.
    if (!done_) sqlite3_exec(conn_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    conn_.prepare("COMMIT").run();
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    done_ = true;
}

}  // namespace corvello::db
