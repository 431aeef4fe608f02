// The older customer list that sales and held bills refer to. The party
// ledger has taken its place on the screens; rows still come from here, from
// party resolution and from the sample data.
#include "dispatch/registry.hpp"

namespace corvello::commands {

namespace {

struct CreateCustomer {
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> state_code;
    std::optional<std::string> address;
    std::optional<std::string> notes;
};
FIELDS(CreateCustomer, name, phone, email, gstin, state_code, address, notes)

struct Customer {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> state_code;
    std::optional<std::string> address;
    std::optional<std::string> notes;
    double total_purchases = 0;
    std::string created_at;
};
FIELDS(Customer, id, name, phone, email, gstin, state_code, address, notes, total_purchases, created_at)

#define CUSTOMER_SELECT \
    "SELECT id, name, phone, email, gstin, state_code, address, notes, total_purchases, created_at FROM customers "

// An empty search lists everyone, like no search.
std::vector<Customer> customers_get_all(DbState& state, const std::optional<std::string>& search) {
    auto db = db::lock(state);
    if (!search) return db::query_list<Customer>(db.conn(), CUSTOMER_SELECT "ORDER BY name");
    return db::query_list<Customer>(db.conn(),
                                    CUSTOMER_SELECT "WHERE name LIKE ?1 OR phone LIKE ?1 OR gstin LIKE ?1 ORDER BY name",
                                    "%" + *search + "%");
}

Outcome<std::int64_t> customers_create(DbState& state, const CreateCustomer& c) {
    auto db = db::lock(state);
    db->execute(
        "INSERT INTO customers (name, phone, email, gstin, state_code, address, notes) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        c.name, c.phone, c.email, c.gstin, c.state_code, c.address, c.notes);
    return db->last_insert_rowid();
}

// Every field is overwritten; total_purchases belongs to sales and stays.
Outcome<void> customers_update(DbState& state, std::int64_t id, const CreateCustomer& c) {
    auto db = db::lock(state);
    db->execute(
        "UPDATE customers SET name=?1, phone=?2, email=?3, gstin=?4, state_code=?5, address=?6, notes=?7, "
        "updated_at=datetime('now') WHERE id=?8",
        c.name, c.phone, c.email, c.gstin, c.state_code, c.address, c.notes, id);
    return {};
}

// The row is removed; the foreign keys of sales and held bills refuse it
// while they refer to it.
Outcome<void> customers_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("DELETE FROM customers WHERE id = ?1", id);
    return {};
}

}  // namespace

void register_customers(Registry& r) {
    r.add("customers_get_all", Access::signed_in, customers_get_all, "search");
    r.add("customers_create", Access::manager, customers_create, "data");
    r.add("customers_update", Access::manager, customers_update, "id", "data");
    r.add("customers_delete", Access::manager, customers_delete, "id");
}

}  // namespace corvello::commands
