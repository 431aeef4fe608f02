// Annual maintenance contracts. A contract's status is never chosen: it
// follows its dates on the local calendar, brought up to date by every list
// and after every create and update. The escalation money is the screen's.
#include "commands/amounts.hpp"
#include "commands/local_days.hpp"
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct CreateAmc {
    std::optional<std::int64_t> party_id;
    std::string product_service_name;
    std::optional<std::int64_t> service_id;
    std::optional<std::string> contact_number;
    std::string start_date;
    std::string end_date;
    std::optional<std::string> renewal_date;
    std::optional<double> amount;
    std::optional<bool> escalation_enabled;
    std::optional<double> escalation_rate;
    std::optional<std::int64_t> contract_years;
    std::optional<std::string> status;
    std::optional<std::string> notes;
};
FIELDS(CreateAmc, party_id, product_service_name, service_id, contact_number, start_date, end_date, renewal_date,
       amount, escalation_enabled, escalation_rate, contract_years, status, notes)

struct AmcFilters {
    std::optional<std::string> search;
    std::optional<std::string> status;
    std::optional<std::int64_t> party_id;
};
FIELDS(AmcFilters, search, status, party_id)

struct AmcContract {
    std::int64_t id = 0;
    std::int64_t party_id = 0;
    std::string party_name;
    std::string product_service_name;
    std::optional<std::int64_t> service_id;
    std::string contact_number;
    std::string start_date;
    std::string end_date;
    std::optional<std::string> renewal_date;
    double amount = 0;
    bool escalation_enabled = false;
    double escalation_rate = 0;
    std::int64_t contract_years = 0;
    std::string status;
    std::string notes;
    std::string created_at;
    std::string updated_at;
};
FIELDS(AmcContract, id, party_id, party_name, product_service_name, service_id, contact_number, start_date, end_date,
       renewal_date, amount, escalation_enabled, escalation_rate, contract_years, status, notes, created_at,
       updated_at)

// The one column list of both list commands, in AmcContract's order. A
// deleted party's name still shows.
#define AMC_SELECT                                                                                              \
    "SELECT a.id, COALESCE(a.party_id,0), COALESCE(p.name,''), a.product_service_name, a.service_id, "         \
    "COALESCE(a.contact_number,''), a.start_date, a.end_date, a.renewal_date, a.amount, a.escalation_enabled, " \
    "a.escalation_rate, a.contract_years, a.status, COALESCE(a.notes,''), a.created_at, a.updated_at "          \
    "FROM amc_contracts a LEFT JOIN parties p ON a.party_id = p.id"

// Brings every stored status in line with today's local date. An expired row
// is touched only once its end date has been moved back into range. Its
// outcome is nobody's concern: a failed refresh must not stop the command
// that runs it (the list then shows the statuses as they were stored).
void refresh_amc_statuses(db::Connection& conn) {
    try {
        conn.execute(
            "UPDATE amc_contracts SET status = CASE "
            "WHEN date(end_date) < " LOCAL_TODAY " THEN 'expired' "
            "WHEN date(start_date) > " LOCAL_TODAY " THEN 'upcoming' "
            "ELSE 'active' END "
            "WHERE status != 'expired' OR date(end_date) >= " LOCAL_TODAY);
    } catch (const db::DbError&) {
    }
}

std::vector<AmcContract> amc_get_all(DbState& state, const std::optional<AmcFilters>& filters) {
    auto db = db::lock(state);
    refresh_amc_statuses(db.conn());
    const AmcFilters f = filters.value_or(AmcFilters{});
    const std::string pattern = "%" + f.search.value_or("") + "%";
    return db::query_list_or_empty<AmcContract>(
        db.conn(),
        AMC_SELECT
        " WHERE (?1 = '%%' OR a.product_service_name LIKE ?1 OR p.name LIKE ?1 OR a.contact_number LIKE ?1)"
        " AND (?2 = '' OR a.status = ?2)"
        " AND (?3 = 0 OR a.party_id = ?3)"
        " ORDER BY date(a.end_date) ASC",
        pattern, f.status.value_or(""), f.party_id.value_or(0));
}

// Both ends of the window count: a contract ending today, and one ending
// exactly `days` days from today. Whether it has started does not matter.
std::vector<AmcContract> amc_get_expiring(DbState& state, std::optional<std::int64_t> days) {
    auto db = db::lock(state);
    refresh_amc_statuses(db.conn());
    return db::query_list_or_empty<AmcContract>(
        db.conn(),
        AMC_SELECT
        " WHERE date(a.end_date) >= " LOCAL_TODAY
        " AND date(a.end_date) <= date('now', 'localtime', '+' || ?1 || ' days')"
        " ORDER BY date(a.end_date) ASC",
        days.value_or(30));
}

// The sent status must pass the table's CHECK, then the refresh replaces it
// with the one the dates give.
Outcome<std::int64_t> amc_create(DbState& state, const CreateAmc& d) {
    if (!amounts_in_range(d)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db->execute(
        "INSERT INTO amc_contracts (party_id, product_service_name, service_id, contact_number, start_date, "
        "end_date, renewal_date, amount, escalation_enabled, escalation_rate, contract_years, status, notes) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)",
        d.party_id, d.product_service_name, d.service_id, d.contact_number, d.start_date, d.end_date,
        d.renewal_date, d.amount.value_or(0.0), d.escalation_enabled.value_or(false), d.escalation_rate.value_or(0.0),
        d.contract_years.value_or(1), d.status.value_or("active"), d.notes);
    const auto id = db->last_insert_rowid();
    refresh_amc_statuses(db.conn());
    return id;
}

// Every column but the status (which the dates decide) and created_at.
Outcome<void> amc_update(DbState& state, std::int64_t id, const CreateAmc& d) {
    if (!amounts_in_range(d)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db->execute(
        "UPDATE amc_contracts SET party_id=?1, product_service_name=?2, service_id=?3, contact_number=?4, "
        "start_date=?5, end_date=?6, renewal_date=?7, amount=?8, escalation_enabled=?9, escalation_rate=?10, "
        "contract_years=?11, notes=?12, updated_at=datetime('now') WHERE id=?13",
        d.party_id, d.product_service_name, d.service_id, d.contact_number, d.start_date, d.end_date,
        d.renewal_date, d.amount.value_or(0.0), d.escalation_enabled.value_or(false), d.escalation_rate.value_or(0.0),
        d.contract_years.value_or(1), d.notes, id);
    refresh_amc_statuses(db.conn());
    return {};
}

Outcome<void> amc_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("DELETE FROM amc_contracts WHERE id = ?1", id);
    return {};
}

#undef AMC_SELECT

}  // namespace

void register_amc(Registry& r) {
    // The dashboard, open to every role, counts the active contracts.
    r.add("amc_get_all", Access::signed_in, amc_get_all, "filters");
    r.add("amc_get_expiring", Access::manager, amc_get_expiring, "days");
    r.add("amc_create", Access::manager, amc_create, "data");
    r.add("amc_update", Access::manager, amc_update, "id", "data");
    r.add("amc_delete", Access::manager, amc_delete, "id");
}

}  // namespace corvello::commands
