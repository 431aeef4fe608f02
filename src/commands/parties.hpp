#pragma once
// Turning a party of the ledger into the older customer or supplier row that
// sales and purchases refer to.
//
// Both steps find the first row whose name equals the party's name exactly
// (case and blanks included) and otherwise insert one made from the party's
// name, mobile, e-mail, GSTIN and billing address. They answer none when no
// party id is given or no party has it. They run on the caller's connection,
// under its lock and inside its transaction when it has one; an engine failure
// is thrown as db::DbError so that the caller's write fails and rolls back.
#include "db/sqlite.hpp"

#include <cstdint>
#include <optional>

namespace corvello::commands {

std::optional<std::int64_t> resolve_party_customer(db::Connection& conn, std::optional<std::int64_t> party_id);
std::optional<std::int64_t> resolve_party_supplier(db::Connection& conn, std::optional<std::int64_t> party_id);

}  // namespace corvello::commands
