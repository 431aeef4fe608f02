#pragma once
// Opening the one database: the data directory, the file, the connection
// settings, the schema and the default settings.
#include "db/sqlite.hpp"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvello::db {

// A start-up step that failed: what() is the full message
// ("Could not open database: ..."). Start-up writes it to standard error
// and exits with code 101.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kAppIdentifier = "com.corvello.desktop";
inline constexpr const char* kDatabaseFile = "corvello.db";
// The longest LIKE pattern the connection accepts, in bytes.
inline constexpr int kLikePatternLimit = 256;

// $XDG_DATA_HOME (default ~/.local/share) joined with the identifier.
std::filesystem::path app_data_dir();

// The data directory created with its parents, joined with corvello.db.
std::filesystem::path resolve_database_path();

// Opens, configures, migrates and seeds the database in the data directory.
Connection open_database();

// The same, for a given file (tests and tools).
Connection open_database_at(const std::filesystem::path& path);

// A second connection to the same file that refuses every write (the read
// lane's); throws DbError when the file cannot be opened.
Connection open_reader(const std::string& path);

// Both schema scripts with the stock-log rebuild check between them.
void run_migrations(Connection& conn);

// The 23 default settings, leaving existing keys untouched. Never fails.
void seed_default_settings(Connection& conn);

}  // namespace corvello::db
