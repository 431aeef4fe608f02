// Purchasing: the older supplier list that purchases refer to.
#include "dispatch/registry.hpp"

namespace corvello::commands {

namespace {

struct CreateSupplier {
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> address;
};
FIELDS(CreateSupplier, name, phone, email, gstin, address)

struct Supplier {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> address;
    bool is_active = true;
};
FIELDS(Supplier, id, name, phone, email, gstin, address, is_active)

// A list never fails: a statement that cannot even be prepared gives none.
std::vector<Supplier> suppliers_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<Supplier>(
        db.conn(),
        "SELECT id, name, phone, email, gstin, address, is_active FROM suppliers WHERE is_active = 1 ORDER BY name");
}

Outcome<std::int64_t> suppliers_create(DbState& state, const CreateSupplier& s) {
    auto db = db::lock(state);
    db->execute("INSERT INTO suppliers (name, phone, email, gstin, address) VALUES (?1,?2,?3,?4,?5)", s.name,
                s.phone, s.email, s.gstin, s.address);
    return db->last_insert_rowid();
}

// state_code and is_active are not part of the record and stay as they are.
Outcome<void> suppliers_update(DbState& state, std::int64_t id, const CreateSupplier& s) {
    auto db = db::lock(state);
    db->execute("UPDATE suppliers SET name=?1, phone=?2, email=?3, gstin=?4, address=?5 WHERE id=?6", s.name,
                s.phone, s.email, s.gstin, s.address, id);
    return {};
}

}  // namespace

void register_purchases(Registry& r) {
    r.add("suppliers_get_all", Access::manager, suppliers_get_all);
    r.add("suppliers_create", Access::manager, suppliers_create, "data");
    r.add("suppliers_update", Access::manager, suppliers_update, "id", "data");
}

}  // namespace corvello::commands
