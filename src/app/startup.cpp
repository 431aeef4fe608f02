// Until the desktop shell exists: open the database and say what was done.
#include "app/startup.hpp"

#include "db/database.hpp"

#include <cstdio>

namespace corvello {

int run_application(int, char**) {
    try {
        auto path = db::resolve_database_path();
        auto conn = db::open_database_at(path);
        std::printf("Database ready: %s\n", path.c_str());
        return 0;
    } catch (const db::StartupError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 101;
    }
}

}  // namespace corvello
