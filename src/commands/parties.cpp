// The party ledger: customers, vendors and parties that are both, and the
// step that turns a party into its older customer or supplier row.
#include "commands/amounts.hpp"
#include "commands/parties.hpp"

#include "db/json_rows.hpp"
#include "dispatch/registry.hpp"

namespace corvello::commands {

namespace {

// The body of both create and update. Only the name is mandatory. An update does not merge: an
// absent mobile, for example, is written as NULL over the stored one, so a caller changing one
// field has to send the others back too.
struct CreateParty {
    std::string name;
    std::optional<std::string> mobile;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> pan;
    std::optional<std::string> type;
    std::optional<std::string> billing_address;
    std::optional<std::string> shipping_address;
    std::optional<std::string> state_code;
    std::optional<double> opening_balance;
    std::optional<std::string> notes;
};
FIELDS(CreateParty, name, mobile, email, gstin, pan, type, billing_address, shipping_address, state_code,
       opening_balance, notes)

// Every text is a string: null columns read back as "".
struct Party {
    std::int64_t id = 0;
    std::string name;
    std::string mobile;
    std::string email;
    std::string gstin;
    std::string pan;
    std::string type;
    std::string billing_address;
    std::string shipping_address;
    std::string state_code;
    double opening_balance = 0;
    // Neither total has a counterpart in CreateParty, so creating or updating a party through
    // these commands leaves both to the table.
    double total_purchases = 0;
    double total_sales = 0;
    std::string notes;
    std::string created_at;
    std::string updated_at;
};
FIELDS(Party, id, name, mobile, email, gstin, pan, type, billing_address, shipping_address, state_code,
       opening_balance, total_purchases, total_sales, notes, created_at, updated_at)

// The one column list both reads select, in Party's field order.
#define PARTY_COLUMNS                                                                                           \
    "id, name, COALESCE(mobile,''), COALESCE(email,''), COALESCE(gstin,''), COALESCE(pan,''), type, "          \
    "COALESCE(billing_address,''), COALESCE(shipping_address,''), COALESCE(state_code,''), opening_balance, " \
    "total_purchases, total_sales, COALESCE(notes,''), created_at, updated_at"

// Absent type and opening balance take the table's defaults explicitly, so
// that an update overwrites them too.
std::string type_or_default(const CreateParty& p) { return p.type.value_or("customer"); }
// On an update this means a party stored with 500.0 and sent without an opening balance ends at
// 0.0.
double balance_or_default(const CreateParty& p) { return p.opening_balance.value_or(0.0); }

// A list never fails: a statement that cannot even be prepared gives none.
// The rows go straight to the answer's text.
JsonText parties_get_all(DbState& state, const std::optional<std::string>& search,
                         const std::optional<std::string>& party_type) {
    auto db = db::lock(state);
    // An absent or empty search gives "%%", which the statement recognises and skips the text
    // filter for. "ra" gives "%ra%" and matches in the name, mobile or GSTIN. A % or _ typed by
    // the user keeps its wildcard meaning.
    const std::string pattern = "%" + search.value_or("") + "%";
    // Empty lifts the type filter. "customer" also lists parties of type 'both', while "both"
    // lists those alone.
    const std::string type = party_type.value_or("");
    return db::query_json_or_empty<Party>(db.conn(),
                                          "SELECT " PARTY_COLUMNS " FROM parties WHERE is_active = 1 "
                                          "AND (?1 = '%%' OR name LIKE ?1 OR mobile LIKE ?1 OR gstin LIKE ?1) "
                                          "AND (?2 = '' OR type = ?2 OR type = 'both') ORDER BY name",
                                          pattern, type);
}

// A deleted party is still found by its id.
std::optional<Party> parties_get_by_id(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    return db::query_one_or_none<Party>(db.conn(), "SELECT " PARTY_COLUMNS " FROM parties WHERE id = ?1", id);
}

Outcome<std::int64_t> parties_create(DbState& state, const CreateParty& p) {
    // Checked before the lock is taken, so a refused amount neither waits for the database nor
    // writes anything.
    if (!amounts_in_range(p)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db->execute(
        "INSERT INTO parties (name, mobile, email, gstin, pan, type, billing_address, shipping_address, "
        "state_code, opening_balance, notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        p.name, p.mobile, p.email, p.gstin, p.pan, type_or_default(p), p.billing_address, p.shipping_address,
        p.state_code, balance_or_default(p), p.notes);
    // Read while the lock is still held: the value belongs to the connection's latest insert, and
    // another command's insert could otherwise come between.
    return db->last_insert_rowid();
}

// An id that no row has changes nothing and still succeeds. The active flag is not in the
// statement, so editing a deleted party does not bring it back.
Outcome<void> parties_update(DbState& state, std::int64_t id, const CreateParty& p) {
    if (!amounts_in_range(p)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    db->execute(
        "UPDATE parties SET name=?1, mobile=?2, email=?3, gstin=?4, pan=?5, type=?6, billing_address=?7, "
        "shipping_address=?8, state_code=?9, opening_balance=?10, notes=?11, updated_at=datetime('now') "
        "WHERE id=?12",
        p.name, p.mobile, p.email, p.gstin, p.pan, type_or_default(p), p.billing_address, p.shipping_address,
        p.state_code, balance_or_default(p), p.notes, id);
    return {};
}

// Soft deletion: the row stays for the documents that refer to it.
Outcome<void> parties_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("UPDATE parties SET is_active = 0, updated_at = datetime('now') WHERE id = ?1", id);
    return {};
}

// The party's details that a new customer or supplier row is made from.
struct PartyContact {
    std::string name;
    std::optional<std::string> mobile;
    std::optional<std::string> email;
    std::optional<std::string> gstin;
    std::optional<std::string> billing_address;
};
FIELDS(PartyContact, name, mobile, email, gstin, billing_address)

struct LegacyTable {
    const char* find;
    const char* insert;
};

constexpr LegacyTable kCustomers{
    "SELECT id FROM customers WHERE name = ?1 LIMIT 1",
    "INSERT INTO customers (name, phone, email, gstin, address) VALUES (?1,?2,?3,?4,?5)",
};
constexpr LegacyTable kSuppliers{
    "SELECT id FROM suppliers WHERE name = ?1 LIMIT 1",
    "INSERT INTO suppliers (name, phone, email, gstin, address) VALUES (?1,?2,?3,?4,?5)",
};

// The name is the only link between the two rows. A first call for a party named "Asha" may insert
// row 31 and answer 31; later calls find 31 again. After a rename the lookup uses the new name, so
// it finds or inserts a different row.
std::optional<std::int64_t> resolve_party(db::Connection& conn, std::optional<std::int64_t> party_id,
                                          const LegacyTable& table) {
    if (!party_id) return std::nullopt;
    // No test of the active flag, so a deleted party still resolves.
    auto party = db::query_one<PartyContact>(
        conn, "SELECT name, mobile, email, gstin, billing_address FROM parties WHERE id = ?1", *party_id);
    if (!party) return std::nullopt;
    // A found row is answered as it stands; its phone, e-mail, GSTIN and address are not refreshed
    // from the party.
    if (auto found = db::query_value<std::int64_t>(conn, table.find, party->name)) return found;
    conn.execute(table.insert, party->name, party->mobile, party->email, party->gstin, party->billing_address);
    return conn.last_insert_rowid();
}

}  // namespace

// The party's type is not looked at, so one party can have a row in both customers and suppliers.
std::optional<std::int64_t> resolve_party_customer(db::Connection& conn, std::optional<std::int64_t> party_id) {
    return resolve_party(conn, party_id, kCustomers);
}

std::optional<std::int64_t> resolve_party_supplier(db::Connection& conn, std::optional<std::int64_t> party_id) {
    return resolve_party(conn, party_id, kSuppliers);
}

// The texts after each handler name its arguments in the order of its parameters after the state,
// so reordering a handler's parameters means reordering them here.
void register_parties(Registry& r) {
    r.add("parties_get_all", Access::signed_in, parties_get_all, "search", "partyType");
    r.add("parties_get_by_id", Access::signed_in, parties_get_by_id, "id");
    r.add("parties_create", Access::signed_in, parties_create, "data");
    r.add("parties_update", Access::signed_in, parties_update, "id", "data");
    r.add("parties_delete", Access::signed_in, parties_delete, "id");
}

}  // namespace corvello::commands
