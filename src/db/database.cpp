#include "db/database.hpp"

#include "db/log.hpp"
#include "db/state.hpp"

#include <cstdlib>
#include <system_error>

namespace corvello::db {

namespace {

// NOMUTEX leaves the connection without a lock of its own inside SQLite, so threads that share it
// must take turns through DbLock.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr const char* kPragmas = "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;";

[[noreturn]] void fail_startup(const std::string& what, const std::string& cause) {
    throw StartupError(what + ": " + cause);
}

// The limits every connection of the program shares.
void set_limits(Connection& conn) {
    sqlite3_extended_result_codes(conn.handle(), 1);
    // LIKE costs the text's length times the pattern's: a search box never
    // needs more than this, and a longer pattern fails at once (the search
    // lists then answer empty) instead of holding the one lock for minutes.
    sqlite3_limit(conn.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kLikePatternLimit);
}

}  // namespace

std::filesystem::path app_data_dir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / kAppIdentifier;
    const char* home = std::getenv("HOME");
    if (!home || !*home) fail_startup("Could not get app data dir", "neither XDG_DATA_HOME nor HOME is set");
    return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
}

std::filesystem::path resolve_database_path() {
    auto dir = app_data_dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) fail_startup("Could not create app data dir", ec.message());
    return dir / kDatabaseFile;
}

Connection open_database() { return open_database_at(resolve_database_path()); }

Connection open_reader(const std::string& path) {
    auto conn = Connection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    set_limits(conn);
    sqlite3_busy_timeout(conn.handle(), 5000);
    conn.exec("PRAGMA query_only=1;");
    return conn;
}

DbLock read_lock(DbState& s) {
    {
        std::lock_guard opening(s.reader.mutex);
        if (!s.reader.opened) {
            // Set before the attempt, so a failed open is not tried again at each read.
            s.reader.opened = true;
            const char* file = sqlite3_db_filename(s.conn.handle(), "main");
            try {
                if (file && *file) s.reader.conn = open_reader(file);
            } catch (const DbError& e) {
                log_target("app_lib::db").warn("Reads share the main connection: {}", e.what());
            }
            // A database without a file has an empty name and a failed open leaves no handle; in
            // both cases reads use the main connection.
            s.reader.shares_main = !s.reader.conn.handle();
        }
    }
    if (s.reader.shares_main) return DbLock(s);
    return DbLock(s, s.reader);
}

Connection open_database_at(const std::filesystem::path& path) {
    log_target("app_lib::db").info("Database path: {}", path.string());
    Connection conn;
    try {
        conn = Connection::open(path.string(), kOpenFlags);
    } catch (const DbError& e) {
        fail_startup("Could not open database", e.what());
    }
    set_limits(conn);
    if (int rc = sqlite3_busy_timeout(conn.handle(), 5000); rc != SQLITE_OK)
        fail_startup("Could not open database", conn.error_message());
    try {
        // foreign_keys belongs to the connection and is not stored in the file, so each open has
        // to set it again.
        conn.exec(kPragmas);
    } catch (const DbError& e) {
        fail_startup("Could not set pragmas", e.what());
    }
    run_migrations(conn);
    seed_default_settings(conn);
    return conn;
}

}  // namespace corvello::db
