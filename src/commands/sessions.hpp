#pragma once
// Ending a user's sessions when their access changes: a new password or a
// deactivation signs the account out everywhere (but for the session that
// changed its own password), so no old token outlives it.
#include "db/sqlite.hpp"

#include <cstdint>
#include <string>

namespace corvello::commands {

// Call inside the caller's transaction. `keep` names a token that stays
// open; the empty text keeps none.
inline void end_sessions(db::Connection& conn, std::int64_t user_id, const std::string& keep = "") {
    conn.execute("UPDATE sessions SET is_active = 0 WHERE user_id = ?1 AND is_active = 1 AND token <> ?2", user_id,
                 keep);
}

}  // namespace corvello::commands
