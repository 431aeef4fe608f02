/*
 * Fills an empty database with a fixed demonstration business by binding constant rows, one after
 * another, to prepared INSERT statements. load_sample_catalogue first refuses when the settings
 * flag is set or when products or sales exist, then runs insert_rows inside one Transaction, so
 * the rows and the flag are committed together. Categories go in before products, because a
 * product row needs the id that SQLite gave its category.
 */
#include "db/sample_data.hpp"

#include "db/log.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace corvello::db {

namespace {

struct SampleCategory {
    const char* name;
    const char* description;
    const char* color;
    std::int64_t sort_order;
};

struct SampleProduct {
    const char* item_code;
    const char* name;
    const char* sku;
    const char* barcode;
    const char* hsn_code;
    std::size_t category;  // index into kCategories
    double price;
    double cost_price;
    double gst_rate;
    const char* unit;
    double stock_quantity;
    double low_stock_threshold;
};

struct SampleCustomer {
    const char* name;
    const char* phone;
    const char* email;
    const char* gstin;  // nullptr: none
    const char* state_code;
    const char* address;
};

struct SampleTable {
    const char* name;
    std::int64_t capacity;
    std::int64_t position_x;
    std::int64_t position_y;
    const char* floor;
};

// Each enumerator is a position in kCategories, so the two lists must keep the same order. kDairy
// is 2: kCategories[2] is the Dairy row, its new id is kept in category_ids[2], and the three
// dairy products read it from there. Nothing checks the index at run time.
enum : std::size_t { kBeverages, kSnacks, kDairy, kGrocery, kHousehold, kPersonalCare, kStationery, kElectronics };

constexpr std::array<SampleCategory, 8> kCategories{{
    {"Beverages", "Drinks and beverages", "#1565C0", 1},
    {"Snacks", "Chips, biscuits, and snacks", "#FF8F00", 2},
    {"Dairy", "Milk, cheese, and dairy products", "#2E7D32", 3},
    {"Grocery", "Everyday grocery items", "#6A1B9A", 4},
    {"Household", "Cleaning and household items", "#00838F", 5},
    {"Personal Care", "Personal care products", "#C62828", 6},
    {"Stationery", "Office and school supplies", "#4E342E", 7},
    {"Electronics", "Electronic accessories", "#37474F", 8},
}};

// item_code, sku and barcode are UNIQUE in the products table, so a repeated value here would make
// the whole load fail. The size is stated: a row too many does not compile, a row too few leaves a
// last entry of null pointers and zeros.
constexpr std::array<SampleProduct, 24> kProducts{{
    {"B001", "Soft Drink 500ml", "BEV001", "8901234560001", "2202", kBeverages, 40, 30, 18, "pcs", 100, 20},
    {"B002", "Lemon Soda 500ml", "BEV002", "8901234560002", "2202", kBeverages, 40, 30, 18, "pcs", 80, 20},
    {"B003", "Mineral Water 1L", "BEV003", "8901234560003", "2201", kBeverages, 20, 12, 18, "pcs", 200, 50},
    {"B004", "Orange Juice 1L", "BEV004", "8901234560004", "2009", kBeverages, 120, 85, 12, "pcs", 30, 10},
    {"S001", "Salted Chips 50g", "SNK001", "8901234560011", "1905", kSnacks, 20, 14, 12, "pcs", 150, 30},
    {"S002", "Cream Biscuits", "SNK002", "8901234560012", "1905", kSnacks, 30, 22, 12, "pcs", 100, 25},
    {"S003", "Dark Chocolate Bar", "SNK004", "8901234560014", "1806", kSnacks, 80, 55, 18, "pcs", 60, 15},
    {"D001", "Full Cream Milk 1L", "DAI001", "8901234560021", "0401", kDairy, 65, 52, 0, "pcs", 50, 20},
    {"D002", "Butter 100g", "DAI003", "8901234560023", "0405", kDairy, 55, 42, 12, "pcs", 40, 15},
    {"D003", "Paneer 200g", "DAI005", "8901234560025", "0406", kDairy, 90, 65, 5, "pcs", 20, 8},
    {"G001", "Basmati Rice 5kg", "GRO001", "8901234560031", "1006", kGrocery, 450, 350, 5, "pcs", 30, 10},
    {"G002", "Wheat Flour 1kg", "GRO002", "8901234560032", "1101", kGrocery, 50, 38, 0, "kg", 100, 30},
    {"G003", "Sugar 1kg", "GRO003", "8901234560033", "1701", kGrocery, 45, 36, 5, "kg", 80, 25},
    {"G004", "Cooking Oil 1L", "GRO004", "8901234560034", "1508", kGrocery, 175, 140, 5, "ltr", 40, 15},
    {"G005", "Toor Dal 1kg", "GRO006", "8901234560036", "0713", kGrocery, 160, 125, 0, "kg", 35, 12},
    {"H001", "Dish Soap 500ml", "HOU001", "8901234560041", "3402", kHousehold, 65, 45, 18, "pcs", 40, 15},
    {"H002", "Tissue Roll Pack", "HOU003", "8901234560043", "4818", kHousehold, 45, 30, 18, "pcs", 60, 20},
    {"P001", "Toothpaste 100g", "PER001", "8901234560051", "3306", kPersonalCare, 85, 60, 18, "pcs", 50, 15},
    {"P002", "Shampoo 200ml", "PER002", "8901234560052", "3305", kPersonalCare, 180, 130, 18, "pcs", 35, 10},
    {"T001", "Notebook A4", "STA001", "8901234560061", "4820", kStationery, 60, 40, 12, "pcs", 100, 30},
    {"T002", "Ballpoint Pen", "STA002", "8901234560062", "9608", kStationery, 10, 5, 12, "pcs", 200, 50},
    {"E001", "USB Cable", "ELE001", "8901234560071", "8544", kElectronics, 199, 120, 18, "pcs", 25, 8},
    {"E002", "Phone Charger", "ELE002", "8901234560072", "8504", kElectronics, 299, 180, 18, "pcs", 20, 5},
    {"E003", "Earphones", "ELE003", "8901234560073", "8518", kElectronics, 499, 300, 18, "pcs", 15, 5},
}};

// A customer has both a gstin and a state_code or neither, and the state_code repeats the first
// two digits of the gstin.
constexpr std::array<SampleCustomer, 5> kCustomers{{
    {"Arjun Nair", "9000000001", "arjun.nair@example.com", nullptr, nullptr, "5, Lake Road, Kochi"},
    {"Meera Iyer", "9000000002", "meera.iyer@example.com", nullptr, nullptr, "9, Hill Street, Chennai"},
    {"Lotus Traders", "9000000003", "accounts@lotustraders.example.com", "27PQRSX5678K1Z4", "27",
     "31, Market Lane, Nashik"},
    {"Orbit Corp", "9000000004", "billing@orbitcorp.example.com", "07KTRWM3456Q1Z8", "07",
     "17, Canal Road, New Delhi"},
    {"Kiran Rao", "9000000005", "kiran.rao@example.com", nullptr, nullptr, "42, Station Road, Jaipur"},
}};

// Positions are grid cells counted from 0 on each floor, so T1 and T9 can both stand at 0, 0.
// Names are UNIQUE over all floors, which is why the numbering runs on outdoors. The status is not
// given and takes the column's default, 'vacant'.
constexpr std::array<SampleTable, 12> kTables{{
    {"T1", 2, 0, 0, "Main"},    {"T2", 2, 1, 0, "Main"},    {"T3", 4, 2, 0, "Main"},
    {"T4", 4, 0, 1, "Main"},    {"T5", 4, 1, 1, "Main"},    {"T6", 6, 2, 1, "Main"},
    {"T7", 6, 0, 2, "Main"},    {"T8", 8, 1, 2, "Main"},    {"T9", 4, 0, 0, "Outdoor"},
    {"T10", 4, 1, 0, "Outdoor"}, {"T11", 6, 2, 0, "Outdoor"}, {"T12", 2, 0, 1, "Outdoor"},
}};

// Turns a null pointer into an empty optional, so bind_all is handed a missing value and not a
// null string pointer.
std::optional<const char*> maybe(const char* text) {
    if (!text) return std::nullopt;
    return text;
}

// A count that cannot be read counts as nothing there.
std::int64_t count_rows(Connection& conn, const char* sql) {
    try {
        return query_value<std::int64_t>(conn, sql).value_or(0);
    } catch (const std::exception&) {
        return 0;
    }
}

bool already_loaded(Connection& conn) {
    try {
        // A missing row gives an empty optional, which is unequal to the text, so a database
        // without the flag counts as not loaded.
        return query_value<std::string>(conn, "SELECT value FROM settings WHERE key = 'sample_data_loaded'") ==
               "true";
    } catch (const std::exception&) {
        return false;
    }
}

void insert_rows(Connection& conn) {
    std::array<std::int64_t, kCategories.size()> category_ids{};
    auto category = conn.prepare("INSERT INTO categories (name, description, color, sort_order) VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        const auto& c = kCategories[i];
        // SQLite refuses new bindings on a statement that has been stepped and not reset. The
        // first pass has nothing to reset, and the call does no harm there.
        category.reset();
        category.bind_all(c.name, c.description, c.color, c.sort_order);
        category.run();
        // Read at once, because the next insert on this connection replaces the value. The ids
        // need not start at 1: the guards do not count categories, so with an earlier category of
        // id 3 Beverages would get 4 or more.
        category_ids[i] = conn.last_insert_rowid();
    }

    // No stock-log rows: the quantities are opening figures.
    auto product = conn.prepare(
        "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, "
        "cess_rate, unit, stock_quantity, low_stock_threshold) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
    for (const auto& p : kProducts) {
        product.reset();
        product.bind_all(p.item_code, p.name, p.sku, p.barcode, p.hsn_code, category_ids[p.category], p.price,
                         p.cost_price, p.gst_rate, 0.0, p.unit, p.stock_quantity, p.low_stock_threshold);
        product.run();
    }

    auto customer = conn.prepare(
        "INSERT INTO customers (name, phone, email, gstin, state_code, address) VALUES (?1,?2,?3,?4,?5,?6)");
    for (const auto& c : kCustomers) {
        customer.reset();
        customer.bind_all(c.name, c.phone, c.email, maybe(c.gstin), maybe(c.state_code), c.address);
        customer.run();
    }

    auto table = conn.prepare(
        "INSERT INTO tables_restaurant (name, capacity, position_x, position_y, floor) VALUES (?1,?2,?3,?4,?5)");
    for (const auto& t : kTables) {
        table.reset();
        table.bind_all(t.name, t.capacity, t.position_x, t.position_y, t.floor);
        table.run();
    }

    // Part of the same transaction as the rows. REPLACE overwrites a flag that is already stored
    // with another value, where a plain INSERT would fail on the primary key.
    conn.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('sample_data_loaded', 'true')");
}

}  // namespace

Outcome<void> load_sample_catalogue(Connection& conn) {
    // Asked before the counts, since a loaded catalogue also has products and would get the less
    // exact message. The flag goes on refusing after the sample products are deleted.
    if (already_loaded(conn)) return fail("Sample data has already been loaded on this computer.");
    if (count_rows(conn, "SELECT COUNT(*) FROM products") > 0 || count_rows(conn, "SELECT COUNT(*) FROM sales") > 0)
        return fail("This computer already has products or sales. Sample data can only be loaded into an empty system.");

    log_target("app_lib::db::seed").info("Loading sample catalogue");
    try {
        // The commit comes after the last insert, so an exception from insert_rows skips it; a
        // DbError then becomes the text of the failed Outcome.
        Transaction tx(conn);
        insert_rows(conn);
        tx.commit();
    } catch (const DbError& e) {
        return fail(e.what());
    }
    log_target("app_lib::db::seed").info("Sample catalogue loaded");
    return {};
}

}  // namespace corvello::db
