// The catalogue: products and their categories. Deletion is soft in both.
#include "commands/amounts.hpp"
#include "db/json_rows.hpp"
#include "dispatch/registry.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct CreateProduct {
    std::optional<std::string> item_code;
    std::string name;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> hsn_code;
    std::optional<std::int64_t> category_id;
    double price = 0;
    std::optional<double> cost_price;
    std::optional<double> gst_rate;
    std::optional<double> cess_rate;
    std::optional<std::string> unit;
    std::optional<double> stock_quantity;
    std::optional<double> low_stock_threshold;
    std::optional<bool> track_inventory;
};
FIELDS(CreateProduct, item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, cess_rate,
       unit, QUANTITY(stock_quantity), QUANTITY(low_stock_threshold), track_inventory)

struct ProductFilters {
    std::optional<std::string> search;
    std::optional<std::int64_t> category_id;
    std::optional<bool> active_only;
};
FIELDS(ProductFilters, search, category_id, active_only)

struct Product {
    std::int64_t id = 0;
    std::optional<std::string> item_code;
    std::string name;
    std::optional<std::string> sku;
    std::optional<std::string> barcode;
    std::optional<std::string> hsn_code;
    std::optional<std::int64_t> category_id;
    std::optional<std::string> category_name;
    double price = 0;
    double cost_price = 0;
    double gst_rate = 0;
    double cess_rate = 0;
    std::string unit;
    double stock_quantity = 0;
    double low_stock_threshold = 0;
    bool track_inventory = false;
    bool is_active = false;
};
FIELDS(Product, id, item_code, name, sku, barcode, hsn_code, category_id, category_name, price, cost_price, gst_rate,
       cess_rate, unit, QUANTITY(stock_quantity), QUANTITY(low_stock_threshold), track_inventory, is_active)

struct CreateCategory {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> color;
    std::optional<std::int64_t> sort_order;
};
FIELDS(CreateCategory, name, description, color, sort_order)

struct Category {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> color;
    std::int64_t sort_order = 0;
    bool is_active = false;
};
FIELDS(Category, id, name, description, color, sort_order, is_active)

// The one column list of every product read, with the category's name.
#define PRODUCT_SELECT                                                                                         \
    "SELECT p.id, p.item_code, p.name, p.sku, p.barcode, p.hsn_code, p.category_id, c.name as category_name, " \
    "p.price, p.cost_price, p.gst_rate, p.cess_rate, p.unit, p.stock_quantity, p.low_stock_threshold, "        \
    "p.track_inventory, p.is_active FROM products p LEFT JOIN categories c ON p.category_id = c.id"

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The leading literal run of a LIKE text: the ASCII characters before the
// first wildcard. LIKE compares these one for one, folding only the letters
// A to Z, so every match holds them in that order (at the start for the code
// search, anywhere for the text search).
std::string_view literal_prefix(std::string_view code) {
    std::size_t n = 0;
    for (; n < code.size(); ++n) {
        const auto c = static_cast<unsigned char>(code[n]);
        if (c == '%' || c == '_' || c == 0 || c >= 0x80) break;
    }
    return code.substr(0, n);
}

// Every spelling of the prefix under that folding.
std::vector<std::string> case_variants(std::string_view prefix) {
    std::vector<std::string> out{std::string(prefix)};
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = prefix[i];
        if (!is_ascii_letter(c)) continue;
        const bool upper = c <= 'Z';
        const char other = upper ? static_cast<char>(c + 32) : static_cast<char>(c - 32);
        const std::size_t n = out.size();
        for (std::size_t k = 0; k < n; ++k) {
            out.push_back(out[k]);
            out.back()[i] = other;
        }
    }
    return out;
}

// The needle's failure table (Knuth-Morris-Pratt): the search below reads
// each text byte once whatever the needle and the text are, where a naive
// scan could compare the needle at every position.
std::vector<int> failure_table(const unsigned char* needle, int len) {
    std::vector<int> fail(static_cast<std::size_t>(len), 0);
    for (int i = 1, k = 0; i < len; ++i) {
        while (k > 0 && needle[i] != needle[k]) k = fail[static_cast<std::size_t>(k - 1)];
        if (needle[i] == needle[k]) ++k;
        fail[static_cast<std::size_t>(i)] = k;
    }
    return fail;
}

// The text search in one call per row instead of five LIKEs: one of the
// texts holds the needle (the search's leading literal run, in lower case)
// with A to Z folded, before any NUL (where LIKE stops reading). For a
// search that is all literal ASCII this is exactly what LIKE decides;
// otherwise it is a necessary condition and the LIKEs still decide.
void may_contain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* needle = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    const int needle_len = sqlite3_value_bytes(argv[0]);
    if (needle_len == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // Built once per statement where the engine keeps it (the needle is the
    // same bound value on every row).
    std::vector<int> local;
    auto* fail = static_cast<const std::vector<int>*>(sqlite3_get_auxdata(ctx, 0));
    if (!fail) {
        local = failure_table(needle, needle_len);
        fail = &local;
        sqlite3_set_auxdata(ctx, 0, new std::vector<int>(local),
                            [](void* p) { delete static_cast<std::vector<int>*>(p); });
    }
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    for (int a = 1; a < argc; ++a) {
        if (sqlite3_value_type(argv[a]) == SQLITE_NULL) continue;
        const unsigned char* text = sqlite3_value_text(argv[a]);
        const int len = sqlite3_value_bytes(argv[a]);
        for (int i = 0, k = 0; text && i < len && text[i] != 0; ++i) {
            const unsigned char c = fold(text[i]);
            while (k > 0 && c != needle[k]) k = (*fail)[static_cast<std::size_t>(k - 1)];
            if (c == needle[k]) ++k;
            if (k == needle_len) {
                sqlite3_result_int(ctx, 1);
                return;
            }
        }
    }
    sqlite3_result_int(ctx, 0);
}

// Registered by the command that uses it, once per connection; false when
// the engine refuses (the search then runs without it).
bool register_may_contain(db::Connection& conn) {
    return conn.create_function("corvello_may_contain", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                may_contain);
}

// The whole catalogue goes to the billing grid: its rows are written
// straight to the answer's text.
// On the read lane: the whole catalogue takes long enough that a scan's
// lookup must not queue behind it.
JsonText products_get_all(DbState& state, const std::optional<ProductFilters>& filters) {
    auto db = db::read_lock(state);
    const ProductFilters f = filters.value_or(ProductFilters{});
    const auto& category = f.category_id;
    const auto& search = f.search;
    std::string needle;
    bool needle_decides = false;
    if (search) {
        // LIKE refuses a longer pattern, and the list is then empty: no row
        // is worth reading.
        const std::size_t pattern_bytes = search->size() + 2;
        if (pattern_bytes > static_cast<std::size_t>(sqlite3_limit(db->handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)))
            return JsonText{"[]"};
        needle = literal_prefix(*search);
        for (char& c : needle)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (!needle.empty() && !register_may_contain(db.conn())) needle.clear();
        // LIKE's own scan costs the text's length times the pattern's; the
        // needle's costs the text's length alone.
        needle_decides = !needle.empty() && needle.size() == search->size();
    }

    std::string sql = PRODUCT_SELECT " WHERE 1=1";
    if (f.active_only.value_or(true)) sql += " AND p.is_active = 1";
    int next = 0;
    const int category_param = category ? ++next : 0;
    const int search_param = search && !needle_decides ? ++next : 0;
    const int needle_param = needle.empty() ? 0 : ++next;
    if (category) sql += fmt::format(" AND p.category_id = ?{}", category_param);
    if (needle_param)
        sql += fmt::format(" AND corvello_may_contain(?{}, p.name, p.sku, p.barcode, p.item_code, p.hsn_code)",
                           needle_param);
    if (search_param)
        sql += fmt::format(
            " AND (p.name LIKE ?{0} OR p.sku LIKE ?{0} OR p.barcode LIKE ?{0} OR p.item_code LIKE ?{0} "
            "OR p.hsn_code LIKE ?{0})",
            search_param);
    sql += " ORDER BY p.name";

    try {
        auto st = db->prepare(sql);
        if (category) st.bind(category_param, *category);
        if (search_param) st.bind(search_param, "%" + *search + "%");
        if (needle_param) st.bind(needle_param, needle);
        JsonText out;
        db::append_rows_json<Product>(st, out.text);
        return out;
    } catch (const db::DbError&) {
        return JsonText{"[]"};
    }
}

std::optional<Product> products_get_by_id(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    return db::query_one_or_none<Product>(db.conn(), PRODUCT_SELECT " WHERE p.id = ?1", id);
}

// A scan must never bill the wrong product: when one product's barcode and
// another's item code both equal the code, the barcode wins (then the
// lowest id), rather than whichever row the engine yields first.
std::optional<Product> products_get_by_barcode(DbState& state, const std::string& barcode) {
    auto db = db::lock(state);
    return db::query_one_or_none<Product>(db.conn(),
                                          PRODUCT_SELECT
                                          " WHERE (p.barcode = ?1 OR p.item_code = ?1) AND p.is_active = 1"
                                          " ORDER BY p.barcode IS ?1 DESC, p.id LIMIT 1",
                                          barcode);
}

// How many spellings of a code's start the index search may try (2 per
// letter), and how many candidate rows it may gather before the plain
// statement is the better plan.
constexpr int kMaxFoldedLetters = 6;
constexpr std::int64_t kMaxCandidates = 1000;

std::vector<Product> search_by_code_scan(db::Connection& conn, const std::string& pattern) {
    auto st = conn.prepare(PRODUCT_SELECT
                           " WHERE p.is_active = 1 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1)"
                           " ORDER BY p.item_code LIMIT 10");
    st.bind(1, pattern);
    return db::collect_rows<Product>(st);
}

// A prefix search on three codes sorted by the item code would walk the
// whole item-code index when matches are few. Instead the rows whose codes
// begin with some spelling of the literal prefix are found as ranges of the
// three code indexes, and the LIKE test is applied to those alone: the same
// rows in the same order. When the prefix is empty, has too many letters or
// matches very many rows, the walk is the faster plan and is used as is.
std::vector<Product> products_search_by_code(DbState& state, const std::string& code) {
    auto db = db::lock(state);
    const std::string pattern = code + "%";
    try {
        const auto prefix = literal_prefix(code);
        const auto letters = std::count_if(prefix.begin(), prefix.end(), is_ascii_letter);
        if (prefix.empty() || letters > kMaxFoldedLetters) return search_by_code_scan(db.conn(), pattern);

        // A lower and an upper bound per spelling, from ?2 on; ?1 is the cap
        // of the count, then the pattern of the search.
        const auto variants = case_variants(prefix);
        std::string ranges;
        for (const char* column : {"item_code", "barcode", "sku"})
            for (std::size_t k = 0; k < variants.size(); ++k)
                ranges += fmt::format("{0}({3} >= ?{1} AND {3} < ?{2})", ranges.empty() ? "" : " OR ", 2 + 2 * k,
                                      3 + 2 * k, column);
        auto bind_bounds = [&](db::Statement& st) {
            for (std::size_t k = 0; k < variants.size(); ++k) {
                std::string upper = variants[k];
                upper.back() = static_cast<char>(upper.back() + 1);  // ASCII: no carry
                st.bind(static_cast<int>(2 + 2 * k), variants[k]);
                st.bind(static_cast<int>(3 + 2 * k), upper);
            }
        };

        auto count = db->prepare("SELECT count(*) FROM (SELECT 1 FROM products WHERE " + ranges + " LIMIT ?1)");
        count.bind(1, kMaxCandidates + 1);
        bind_bounds(count);
        if (!count.step() || count.get<std::int64_t>(0) > kMaxCandidates) return search_by_code_scan(db.conn(), pattern);

        auto st = db->prepare(PRODUCT_SELECT " WHERE p.id IN (SELECT id FROM products WHERE " + ranges +
                              ") AND p.is_active = 1 AND (p.item_code LIKE ?1 OR p.barcode LIKE ?1 OR p.sku LIKE ?1)"
                              " ORDER BY p.item_code LIMIT 10");
        st.bind(1, pattern);
        bind_bounds(st);
        return db::collect_rows<Product>(st);
    } catch (const db::DbError&) {
        return {};
    }
}

// The fourteen values of an insert or update, absent fields at their defaults.
void bind_product(db::Statement& st, const CreateProduct& p) {
    st.bind_all(p.item_code, p.name, p.sku, p.barcode, p.hsn_code, p.category_id, p.price, p.cost_price.value_or(0.0),
                p.gst_rate.value_or(0.0), p.cess_rate.value_or(0.0), p.unit.value_or("pcs"),
                p.stock_quantity.value_or(0.0), p.low_stock_threshold.value_or(10.0), p.track_inventory.value_or(true));
}

// The opening stock is set directly and writes no stock-log row.
Outcome<std::int64_t> products_create(DbState& state, const CreateProduct& data) {
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    auto st = db->prepare(
        "INSERT INTO products (item_code, name, sku, barcode, hsn_code, category_id, price, cost_price, gst_rate, "
        "cess_rate, unit, stock_quantity, low_stock_threshold, track_inventory) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)");
    bind_product(st, data);
    st.run();
    return db->last_insert_rowid();
}

// Every field is overwritten, the stock figure included (no log row); a
// deleted product stays deleted.
Outcome<void> products_update(DbState& state, std::int64_t id, const CreateProduct& data) {
    if (!amounts_in_range(data)) return fail(kAmountOutOfRange);
    auto db = db::lock(state);
    auto st = db->prepare(
        "UPDATE products SET item_code=?1, name=?2, sku=?3, barcode=?4, hsn_code=?5, category_id=?6, price=?7, "
        "cost_price=?8, gst_rate=?9, cess_rate=?10, unit=?11, stock_quantity=?12, low_stock_threshold=?13, "
        "track_inventory=?14, updated_at=datetime('now') WHERE id=?15");
    bind_product(st, data);
    st.bind(15, id);
    st.run();
    return {};
}

// The row, its codes and its history stay; the codes remain taken.
Outcome<void> products_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("UPDATE products SET is_active = 0 WHERE id = ?1", id);
    return {};
}

std::vector<Category> categories_get_all(DbState& state) {
    auto db = db::lock(state);
    return db::query_list_or_empty<Category>(
        db.conn(),
        "SELECT id, name, description, color, sort_order, is_active FROM categories WHERE is_active = 1 "
        "ORDER BY sort_order, name");
}

Outcome<std::int64_t> categories_create(DbState& state, const CreateCategory& data) {
    auto db = db::lock(state);
    db->execute("INSERT INTO categories (name, description, color, sort_order) VALUES (?1,?2,?3,?4)", data.name,
                data.description, data.color, data.sort_order.value_or(0));
    return db->last_insert_rowid();
}

Outcome<void> categories_update(DbState& state, std::int64_t id, const CreateCategory& data) {
    auto db = db::lock(state);
    db->execute("UPDATE categories SET name=?1, description=?2, color=?3, sort_order=?4 WHERE id=?5", data.name,
                data.description, data.color, data.sort_order.value_or(0), id);
    return {};
}

// The category goes and its products, deleted ones too, become
// uncategorised, together or not at all.
Outcome<void> categories_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db::Transaction tx(db.conn());
    db->execute("UPDATE categories SET is_active = 0 WHERE id = ?1", id);
    db->execute("UPDATE products SET category_id = NULL WHERE category_id = ?1", id);
    tx.commit();
    return {};
}

#undef PRODUCT_SELECT

}  // namespace

void register_products(Registry& r) {
    r.add("products_get_all", Access::signed_in, products_get_all, "filters").on_lane("catalogue");
    r.add("products_get_by_id", Access::manager, products_get_by_id, "id");
    r.add("products_get_by_barcode", Access::signed_in, products_get_by_barcode, "barcode").on_lane("lookup");
    r.add("products_search_by_code", Access::signed_in, products_search_by_code, "code").on_lane("lookup");
    r.add("products_create", Access::manager, products_create, "data");
    r.add("products_update", Access::manager, products_update, "id", "data");
    r.add("products_delete", Access::manager, products_delete, "id");
    r.add("categories_get_all", Access::signed_in, categories_get_all);
    r.add("categories_create", Access::manager, categories_create, "data");
    r.add("categories_update", Access::manager, categories_update, "id", "data");
    r.add("categories_delete", Access::manager, categories_delete, "id");
}

}  // namespace corvello::commands
