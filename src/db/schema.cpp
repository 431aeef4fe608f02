// The schema, applied at every start. (Only the settings table so far.)
#include "db/database.hpp"

namespace corvello::db {

void run_migrations(Connection& conn) {
    try {
        conn.exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);");
    } catch (const DbError& e) {
        throw StartupError(std::string("Failed to run migrations: ") + e.what());
    }
}

}  // namespace corvello::db
