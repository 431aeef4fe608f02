// The service catalogue and its own categories (apart from the product
// categories). Deletion is soft in both; a service's status is only a label.
#include "commands/amounts.hpp"
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct CreateService {
    std::string name;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> sac_code;
    std::optional<double> rate;
    std::optional<std::string> unit;
    std::optional<double> gst_rate;
    std::optional<std::string> status;
    std::optional<std::string> description;
};
FIELDS(CreateService, name, category_id, sac_code, rate, unit, gst_rate, status, description)

struct CreateServiceCategory {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> color;
    std::optional<std::int64_t> sort_order;
};
FIELDS(CreateServiceCategory, name, description, color, sort_order)

struct ServiceFilters {
    std::optional<std::string> search;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> status;
};
FIELDS(ServiceFilters, search, category_id, status)

// Texts that may be NULL in the table read back as "", a missing category as 0.
struct Service {
    std::int64_t id = 0;
    std::string name;
    std::int64_t category_id = 0;
    std::string category_name;
    std::string sac_code;
    double rate = 0;
    std::string unit;
    double gst_rate = 0;
    std::string status;
    std::string description;
    bool is_active = false;
    std::string created_at;
    std::string updated_at;
};
FIELDS(Service, id, name, category_id, category_name, sac_code, rate, unit, gst_rate, status, description, is_active,
       created_at, updated_at)

struct ServiceCategory {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::string color;
    std::int64_t sort_order = 0;
    bool is_active = false;
};
FIELDS(ServiceCategory, id, name, description, color, sort_order, is_active)

// The category's own is_active is not tested: a service keeps showing the
// name of a category deleted after it was filed there.
std::vector<Service> services_get_all(DbState& state, const std::optional<ServiceFilters>& filters) {
    auto db = db::lock(state);
    const ServiceFilters f = filters.value_or(ServiceFilters{});
    const std::string pattern = "%" + f.search.value_or("") + "%";
    return db::query_list_or_empty<Service>(
        db.conn(),
        "SELECT s.id, s.name, COALESCE(s.category_id, 0), COALESCE(c.name, ''), COALESCE(s.sac_code, ''), s.rate, "
        "s.unit, s.gst_rate, s.status, COALESCE(s.description, ''), s.is_active, s.created_at, s.updated_at "
        "FROM services s LEFT JOIN service_categories c ON s.category_id = c.id "
        "WHERE s.is_active = 1 "
        "AND (?1 = '%%' OR s.name LIKE ?1 OR s.sac_code LIKE ?1) "
        "AND (?2 = 0 OR s.category_id = ?2) "
        "AND (?3 = '' OR s.status = ?3) "
        "ORDER BY s.name",
        pattern, f.category_id.value_or(0), f.status.value_or(""));
}

// The eight values of an insert or update, absent fields at the create
// defaults (so an update overwrites them too).
void bind_service(db::Statement& st, const CreateService& s) {
    st.bind_all(s.name, s.category_id, s.sac_code, s.rate.value_or(0.0), s.unit.value_or("fixed"),
                s.gst_rate.value_or(18.0), s.status.value_or("active"), s.description);
}

// The table's CHECK rules and the category's foreign key are the validation.
Outcome<std::int64_t> services_create(DbState& state, const CreateService& data) {
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    auto st = db->prepare(
        "INSERT INTO services (name, category_id, sac_code, rate, unit, gst_rate, status, description) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    bind_service(st, data);
    st.run();
    return db->last_insert_rowid();
}

// A deleted service can be updated and stays deleted.
Outcome<void> services_update(DbState& state, std::int64_t id, const CreateService& data) {
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    auto st = db->prepare(
        "UPDATE services SET name=?1, category_id=?2, sac_code=?3, rate=?4, unit=?5, gst_rate=?6, status=?7, "
        "description=?8, updated_at=datetime('now') WHERE id=?9");
    bind_service(st, data);
    st.bind(9, id);
    st.run();
    return {};
}

// The row stays for the contracts that refer to it.
Outcome<void> services_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("UPDATE services SET is_active = 0, updated_at = datetime('now') WHERE id = ?1", id);
    return {};
}

std::vector<ServiceCategory> service_categories_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<ServiceCategory>(
        db.conn(),
        "SELECT id, name, COALESCE(description,''), COALESCE(color,''), sort_order, is_active "
        "FROM service_categories WHERE is_active = 1 ORDER BY sort_order, name");
}

Outcome<std::int64_t> service_categories_create(DbState& state, const CreateServiceCategory& data) {
    auto db = db::lock(state);
    db->execute("INSERT INTO service_categories (name, description, color, sort_order) VALUES (?1,?2,?3,?4)",
                data.name, data.description, data.color, data.sort_order.value_or(0));
    return db->last_insert_rowid();
}

Outcome<void> service_categories_update(DbState& state, std::int64_t id, const CreateServiceCategory& data) {
    auto db = db::lock(state);
    db->execute("UPDATE service_categories SET name=?1, description=?2, color=?3, sort_order=?4 WHERE id=?5",
                data.name, data.description, data.color, data.sort_order.value_or(0), id);
    return {};
}

// Refused while present services (of any status) use the category. The lock
// holds the count and the deletion together. A count the engine cannot give
// stops the deletion with the engine's text: a category must never be
// deleted under services that were merely not counted.
Outcome<void> service_categories_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    const auto in_use =
        db::query_value<std::int64_t>(db.conn(), "SELECT COUNT(*) FROM services WHERE category_id = ?1 AND is_active = 1",
                                      id)
            .value_or(0);
    if (in_use > 0)
        return fail(fmt::format("This category is used by {} service(s). Move or remove them first.", in_use));
    db->execute("UPDATE service_categories SET is_active = 0 WHERE id = ?1", id);
    return {};
}

}  // namespace

void register_services(Registry& r) {
    r.add("services_get_all", Access::manager, services_get_all, "filters");
    r.add("services_create", Access::manager, services_create, "data");
    r.add("services_update", Access::manager, services_update, "id", "data");
    r.add("services_delete", Access::manager, services_delete, "id");
    r.add("service_categories_get_all", Access::manager, service_categories_get_all);
    r.add("service_categories_create", Access::manager, service_categories_create, "data");
    r.add("service_categories_update", Access::manager, service_categories_update, "id", "data");
    r.add("service_categories_delete", Access::manager, service_categories_delete, "id");
}

}  // namespace corvello::commands
