// Restaurant tables. Deletion only deactivates, so a name stays taken; the
// status vocabulary is the table's CHECK. A table's status follows its kept
// order (commands/kept_bills.hpp): a table with one is never set vacant.
#include "commands/kept_bills.hpp"
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

// Keeps the list of restaurant tables: lists the active ones by floor and name, adds new ones,
// changes their status and retires them. Each command takes the database lock for its whole run
// and issues one write at most, so none opens a transaction. Only the change to vacant first
// consults the table's kept order; other status values go straight to the database.
struct CreateTable {
    std::string name;
    std::int64_t capacity = 0;
    std::optional<std::int64_t> position_x;
    std::optional<std::int64_t> position_y;
    std::optional<std::string> floor;
};
FIELDS(CreateTable, name, capacity, position_x, position_y, floor)

struct RestaurantTable {
    std::int64_t id = 0;
    std::string name;
    std::int64_t capacity = 0;
    std::string status;
    std::int64_t position_x = 0;
    std::int64_t position_y = 0;
    std::string floor;
    bool is_active = false;
};
// Same order as the columns selected in tables_get_all; change both together.
FIELDS(RestaurantTable, id, name, capacity, status, position_x, position_y, floor, is_active)

std::vector<RestaurantTable> tables_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<RestaurantTable>(
        db.conn(),
        "SELECT id, name, capacity, status, position_x, position_y, floor, is_active FROM tables_restaurant "
        "WHERE is_active = 1 ORDER BY floor, name");
}

// A table seats someone: a capacity of 0 or less is stored as the default 4.
constexpr std::int64_t kDefaultCapacity = 4;

Outcome<std::int64_t> tables_create(DbState& state, const CreateTable& t) {
    auto db = db::lock(state);
    const std::int64_t capacity = t.capacity > 0 ? t.capacity : kDefaultCapacity;
    // The status is left out, so a new table starts with the column's default. Absent positions
    // become 0 and an absent floor "Main".
    db->execute("INSERT INTO tables_restaurant (name, capacity, position_x, position_y, floor) VALUES (?1,?2,?3,?4,?5)",
                t.name, capacity, t.position_x.value_or(0), t.position_y.value_or(0), t.floor.value_or("Main"));
    // SQLite keeps this id per connection, so it is read before the lock is released.
    return db->last_insert_rowid();
}

Outcome<void> tables_update_status(DbState& state, std::int64_t id, const std::string& status) {
    auto db = db::lock(state);
    // Check and update share one lock, so no other holder of it can keep an order in between. An
    // unknown id matches no row and still reports success.
    if (status == "vacant" && kept_bills::table_revision(db.conn(), id))
        return fail("This table has an open order: charge or delete it first");
    db->execute("UPDATE tables_restaurant SET status = ?1 WHERE id = ?2", status, id);
    return {};
}

// Clearing the flag removes the table from the listing while its row and id remain. Repeating the
// call changes nothing further and succeeds.
Outcome<void> tables_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("UPDATE tables_restaurant SET is_active = 0 WHERE id = ?1", id);
    return {};
}

}  // namespace

void register_tables(Registry& r) {
    r.add("tables_get_all", Access::signed_in, tables_get_all);
    r.add("tables_create", Access::signed_in, tables_create, "data");
    r.add("tables_update_status", Access::signed_in, tables_update_status, "id", "status");
    r.add("tables_delete", Access::signed_in, tables_delete, "id");
}

}  // namespace corvello::commands
