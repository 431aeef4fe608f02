#pragma once
// The demonstration business a new installation can be filled with.
#include "db/sqlite.hpp"
#include "record/outcome.hpp"

namespace corvello::db {

// Loads the sample categories, products, customers and restaurant tables in
// one transaction. Refuses a second load and a database that already holds
// products or sales. The caller holds the connection's lock.
Outcome<void> load_sample_catalogue(Connection& conn);

}  // namespace corvello::db
