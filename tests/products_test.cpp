// Products and categories through the dispatcher.
#include "support.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <vector>

namespace corvello::testing {
namespace {

// Fixture that signs in as admin once the base set-up is done. Its helpers send commands through
// the dispatcher, while conn() gives direct SQL access for counting rows or computing an expected
// answer independently of the command under test.
class ProductsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("admin");
    }
    // Returns the new row's id, or 0 when the reply is not an integer, so a refused create does
    // not throw from get() here.
    std::int64_t product(const Json& data) {
        Json id = ok("products_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : 0;
    }
    std::int64_t category(const Json& data) {
        Json id = ok("categories_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : 0;
    }
    Json by_id(std::int64_t id) { return ok("products_get_by_id", {{"id", id}}); }

    // The names of a product list, in the order given.
    static std::vector<std::string> names(const Json& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.at("name").get<std::string>());
        return out;
    }
    // Takes the whole argument object, so callers write the outer "filters" key themselves; that
    // lets a test leave the key out or send null for it.
    std::vector<std::string> get_all(const Json& args) { return names(ok("products_get_all", args)); }
    std::vector<std::string> search_by_code(const std::string& code) {
        return names(ok("products_search_by_code", {{"code", code}}));
    }
    // The table name is pasted into the SQL, so pass a fixed identifier. A missing value gives -1,
    // which cannot be mistaken for an empty table's 0.
    std::int64_t count(const std::string& table) {
        return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM " + table).value_or(-1);
    }
};

using Names = std::vector<std::string>;

// Replies are compared as raw text because key order and number spelling are under test. Parsed
// values would hide the second: 40 and 40.0 compare equal as Json.
TEST_F(ProductsTest, ResultsKeepTheirKeysInDeclarationOrder) {
    auto drinks = category({{"name", "Drinks"}, {"color", "#1565C0"}, {"sort_order", 2}});
    // Whole numbers are sent for several decimal fields to show they come back as 40.0 or 18.0.
    // The zero threshold and the negative stock are real values and must survive, unlike the
    // absent fields of the second product.
    auto cola = product({{"item_code", "B001"},
                         {"name", "Cola \"500\""},
                         {"sku", "SKU-1"},
                         {"barcode", "8901"},
                         {"hsn_code", "2202"},
                         {"category_id", drinks},
                         {"price", 40},
                         {"cost_price", 31.5},
                         {"gst_rate", 18},
                         {"cess_rate", 12},
                         {"unit", "pack"},
                         {"stock_quantity", -2.25},
                         {"low_stock_threshold", 0},
                         {"track_inventory", false}});
    auto bare = product({{"name", "Loose"}, {"price", 0}});

    Reply r = call("products_get_by_id", Json{{"id", cola}});
    ASSERT_TRUE(r.ok) << r.text;
    // Doubled braces are fmt's escape for a literal brace; the two single pairs take the product
    // id and the category id.
    EXPECT_EQ(r.text, fmt::format(R"({{"id":{},"item_code":"B001","name":"Cola \"500\"","sku":"SKU-1","barcode":"8901",)"
                                  R"("hsn_code":"2202","category_id":{},"category_name":"Drinks","price":40.0,)"
                                  R"("cost_price":31.5,"gst_rate":18.0,"cess_rate":12.0,"unit":"pack",)"
                                  R"("stock_quantity":-2.25,"low_stock_threshold":0.0,"track_inventory":false,)"
                                  R"("is_active":true}})",
                                  cola, drinks));
    // Absent fields are stored as null or their defaults, and written as null, never left out.
    r = call("products_get_by_id", Json{{"id", bare}});
    EXPECT_EQ(r.text, fmt::format(R"({{"id":{},"item_code":null,"name":"Loose","sku":null,"barcode":null,)"
                                  R"("hsn_code":null,"category_id":null,"category_name":null,"price":0.0,)"
                                  R"("cost_price":0.0,"gst_rate":0.0,"cess_rate":0.0,"unit":"pcs",)"
                                  R"("stock_quantity":0.0,"low_stock_threshold":10.0,"track_inventory":true,)"
                                  R"("is_active":true}})",
                                  bare));

    r = call("categories_get_all");
    EXPECT_EQ(r.text, fmt::format(R"([{{"id":{},"name":"Drinks","description":null,"color":"#1565C0",)"
                                  R"("sort_order":2,"is_active":true}}])",
                                  drinks));
    // An unknown id is a successful call that answers null, not an error.
    EXPECT_EQ(ok("products_get_by_id", {{"id", 999}}), Json());
}

TEST_F(ProductsTest, TextsAreStoredExactlyAsSent) {
    // The empty item code must read back as an empty string and not as null, and the spaces around
    // name and sku must not be trimmed.
    auto id = product({{"item_code", ""}, {"name", "  Tea  "}, {"sku", " s "}, {"price", 1}});
    Json p = by_id(id);
    EXPECT_EQ(p["item_code"], "");
    EXPECT_EQ(p["name"], "  Tea  ");
    EXPECT_EQ(p["sku"], " s ");
    // An empty code is a value: a second one is refused.
    EXPECT_EQ(err("products_create", {{"data", {{"item_code", ""}, {"name", "x"}, {"price", 1}}}}),
              "UNIQUE constraint failed: products.item_code");
}

// An update replaces the whole record instead of merging into it, so a caller that omits a field
// loses its old value. The product starts with a non-default value in each optional field, which
// makes a reset visible.
TEST_F(ProductsTest, UpdateOverwritesEveryFieldAndResetsAbsentOnes) {
    auto cat = category({{"name", "Dairy"}});
    auto id = product({{"item_code", "M1"},
                       {"name", "Milk"},
                       {"sku", "S1"},
                       {"barcode", "111"},
                       {"hsn_code", "0401"},
                       {"category_id", cat},
                       {"price", 30},
                       {"cost_price", 25},
                       {"gst_rate", 5},
                       {"cess_rate", 1},
                       {"unit", "ltr"},
                       {"stock_quantity", 7},
                       {"low_stock_threshold", 3},
                       {"track_inventory", false}});

    struct Case {
        const char* what;
        Json data;
        Json expected;  // the fields to check after the update
    };
    // The cases run in this order on one row, each starting from what the one before left. The
    // first therefore has to clear the fully filled record. Later ones list just the fields that
    // matter: a default replaces an absent or null threshold with 10, but leaves a sent 0 alone.
    const std::vector<Case> cases = {
        {"absent fields take the create defaults",
         {{"name", "Milk 2"}, {"price", 31}},
         {{"item_code", nullptr},
          {"sku", nullptr},
          {"barcode", nullptr},
          {"hsn_code", nullptr},
          {"category_id", nullptr},
          {"category_name", nullptr},
          {"price", 31.0},
          {"cost_price", 0.0},
          {"gst_rate", 0.0},
          {"cess_rate", 0.0},
          {"unit", "pcs"},
          {"stock_quantity", 0.0},
          {"low_stock_threshold", 10.0},
          {"track_inventory", true}}},
        {"null counts as absent", {{"name", "Milk"}, {"price", 1}, {"unit", nullptr}, {"low_stock_threshold", nullptr}},
         {{"unit", "pcs"}, {"low_stock_threshold", 10.0}}},
        {"a zero threshold stays zero", {{"name", "Milk"}, {"price", 1}, {"low_stock_threshold", 0}},
         {{"low_stock_threshold", 0.0}}},
        {"the stock figure is set as sent",
         {{"name", "Milk"}, {"price", 1}, {"stock_quantity", -4.5}, {"category_id", cat}, {"unit", "kg"}},
         {{"stock_quantity", -4.5}, {"category_name", "Dairy"}, {"unit", "kg"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ok("products_update", {{"id", id}, {"data", c.data}}), Json());
        Json p = by_id(id);
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(p[key], value) << key;
        EXPECT_EQ(p["is_active"], true);
    }
    // This covers the create with a stock of 7 as well as the updates, including the one that sets
    // -4.5.
    EXPECT_EQ(count("inventory_movements"), 0) << "setting the figure writes no stock-log row";

    // A deleted product stays deleted through an update.
    ok("products_delete", {{"id", id}});
    // The update still reaches a deleted row and changes its name, but leaves is_active alone, so
    // saving a stale form cannot revive the product.
    ok("products_update", {{"id", id}, {"data", {{"name", "Back?"}, {"price", 1}}}});
    EXPECT_EQ(by_id(id)["is_active"], false);
    EXPECT_EQ(by_id(id)["name"], "Back?");
}

TEST_F(ProductsTest, UnknownIdsChangeNothing) {
    auto id = product({{"name", "Salt"}, {"price", 20}});
    auto before = by_id(id);
    // With one product in the table, id + 1 matches no row. The reply is the same null as for a
    // real update, so a caller cannot tell from it whether anything changed.
    EXPECT_EQ(ok("products_update", {{"id", id + 1}, {"data", {{"name", "Ghost"}, {"price", 1}}}}), Json());
    EXPECT_EQ(ok("products_delete", {{"id", id + 1}}), Json());
    EXPECT_EQ(by_id(id), before);
    EXPECT_EQ(count("products"), 1);
}

TEST_F(ProductsTest, EngineFailuresComeBackAsItsText) {
    auto cat = category({{"name", "Snacks"}});
    // Deletion here clears is_active and keeps the row, so its values still occupy the unique
    // indexes.
    auto holder = product({{"item_code", "C1"}, {"name", "Chips"}, {"sku", "SK1"}, {"barcode", "890"}, {"price", 10}});
    ok("products_delete", {{"id", holder}});  // deleted: its codes stay taken
    auto other = product({{"name", "Nuts"}, {"price", 5}});

    struct Case {
        const char* what;
        Json data;
        const char* text;
    };
    // Each record breaks a single constraint, which makes the expected engine message unambiguous.
    // The same record is tried as a create and as an update, since both must pass the text through
    // unchanged.
    const std::vector<Case> cases = {
        {"item code", {{"item_code", "C1"}, {"name", "x"}, {"price", 1}}, "UNIQUE constraint failed: products.item_code"},
        {"sku", {{"sku", "SK1"}, {"name", "x"}, {"price", 1}}, "UNIQUE constraint failed: products.sku"},
        {"barcode", {{"barcode", "890"}, {"name", "x"}, {"price", 1}}, "UNIQUE constraint failed: products.barcode"},
        {"category", {{"name", "x"}, {"price", 1}, {"category_id", cat + 100}}, "FOREIGN KEY constraint failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(err("products_create", {{"data", c.data}}), c.text);
        EXPECT_EQ(err("products_update", {{"id", other}, {"data", c.data}}), c.text);
    }
    // Just the deleted holder and the other product remain, so no refused create left a row
    // behind.
    EXPECT_EQ(count("products"), 2);
    EXPECT_EQ(by_id(other)["name"], "Nuts");

    // Codes compare case-sensitively, nothing ties one column to another,
    // and any number of products may lack codes.
    product({{"item_code", "c1"}, {"sku", "890"}, {"barcode", "C1"}, {"name", "Lower"}, {"price", 1}});
    product({{"name", "No codes 1"}, {"price", 1}});
    product({{"name", "No codes 2"}, {"price", 1}});
    // The first of the three reuses the holder's values in harmless ways: "c1" differs from "C1"
    // by case, its sku "890" is the holder's barcode, and its barcode "C1" is the holder's item
    // code. SQLite treats nulls in a unique index as distinct, so the two without codes fit as
    // well: 2 + 3 = 5.
    EXPECT_EQ(count("products"), 5);
}

TEST_F(ProductsTest, MalformedRecordsAreRejectedBeforeAnythingIsWritten) {
    EXPECT_EQ(err("products_create", {{"data", {{"name", "No price"}}}}),
              "invalid args `data` for command `products_create`: missing field `price`");
    // A numeric string is not converted; the price has to arrive as a JSON number.
    EXPECT_EQ(err("products_create", {{"data", {{"name", "Bad"}, {"price", "12"}}}}),
              "invalid args `data` for command `products_create`: invalid type: string \"12\", expected f64");
    // Both id and data are missing here, and the error names id, so id is the argument looked at
    // first.
    EXPECT_EQ(err("products_update", Json::object()),
              "invalid args `id` for command `products_update`: command products_update missing required key id");
    EXPECT_EQ(err("categories_create", {{"data", {{"color", "#fff"}}}}),
              "invalid args `data` for command `categories_create`: missing field `name`");
    EXPECT_EQ(count("products"), 0);
    EXPECT_EQ(count("categories"), 0);
}

TEST_F(ProductsTest, GetAllFilters) {
    auto fruit = category({{"name", "Fruit"}});
    auto veg = category({{"name", "Veg"}});
    product({{"name", "banana"}, {"category_id", fruit}, {"price", 1}});
    product({{"name", "Apple"}, {"category_id", fruit}, {"price", 1}});
    product({{"name", "Carrot"}, {"category_id", veg}, {"price", 1}});
    // "Apricot" is deleted below, so it can appear just in the cases that switch active_only off.
    auto gone = product({{"name", "Apricot"}, {"category_id", fruit}, {"price", 1}});
    product({{"name", "Zucchini"}, {"price", 1}});
    ok("products_delete", {{"id", gone}});

    struct Case {
        const char* what;
        Json args;
        Names expected;
    };
    // Leaving out the filters, sending null and sending an empty object mean the same: active
    // products alone. Names sort by byte value, which puts "banana" behind "Zucchini". Filters
    // given together must all hold, and an unknown category gives an empty list, not an error.
    const std::vector<Case> cases = {
        {"no filters key", Json::object(), {"Apple", "Carrot", "Zucchini", "banana"}},
        {"null filters", {{"filters", nullptr}}, {"Apple", "Carrot", "Zucchini", "banana"}},
        {"empty filters", {{"filters", Json::object()}}, {"Apple", "Carrot", "Zucchini", "banana"}},
        {"active_only true", {{"filters", {{"active_only", true}}}}, {"Apple", "Carrot", "Zucchini", "banana"}},
        {"active_only false", {{"filters", {{"active_only", false}}}},
         {"Apple", "Apricot", "Carrot", "Zucchini", "banana"}},
        {"category", {{"filters", {{"category_id", fruit}}}}, {"Apple", "banana"}},
        {"category with deleted", {{"filters", {{"category_id", fruit}, {"active_only", false}}}},
         {"Apple", "Apricot", "banana"}},
        {"category and search", {{"filters", {{"category_id", fruit}, {"search", "AN"}}}}, {"banana"}},
        {"unknown category", {{"filters", {{"category_id", 999}}}}, {}},
        {"search is case-insensitive", {{"filters", {{"search", "APP"}}}}, {"Apple"}},
        {"empty search matches all", {{"filters", {{"search", ""}}}}, {"Apple", "Carrot", "Zucchini", "banana"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(get_all(c.args), c.expected);
    }
}

TEST_F(ProductsTest, SearchTextsAreLikePatterns) {
    // The codes are spread over different columns so that a hit shows which column was searched.
    // "R_1" contains a real underscore, while "RX1" matches the pattern R_1 through the wildcard
    // alone.
    product({{"name", "Rice 5kg"}, {"item_code", "R_1"}, {"price", 1}});
    product({{"name", "Rice 50% off"}, {"sku", "RX1"}, {"price", 1}});
    product({{"name", "Dal"}, {"item_code", "D1"}, {"hsn_code", "0713"}, {"barcode", "8901234"}, {"price", 1}});
    product({{"name", "Oil"}, {"price", 1}});  // no codes at all
    // A quote in the text is only text.
    product({{"name", "Rock's salt"}, {"item_code", "q'1"}, {"price", 1}});

    struct Case {
        const char* what;
        std::string text;
        Names get_all;
        Names by_code;
    };
    // The text search puts % on both sides and looks at the name and four codes; the code search
    // puts % behind the text and looks at item code, barcode and sku. So "234" finds barcode
    // 8901234 in the first alone, and "%" in the second skips "Oil", which has no codes. The
    // orders differ too: the first sorts by name, the second by item code with nulls first, so
    // "Rice 50% off" leads there.
    const std::vector<Case> cases = {
        {"underscore matches any one character", "R_1", {"Rice 50% off", "Rice 5kg"}, {"Rice 50% off", "Rice 5kg"}},
        {"percent matches any run", "Rice%off", {"Rice 50% off"}, {}},
        {"lone percent", "%", {"Dal", "Oil", "Rice 50% off", "Rice 5kg", "Rock's salt"},
         {"Rice 50% off", "Dal", "Rice 5kg", "Rock's salt"}},
        {"hsn and barcode are searched", "071", {"Dal"}, {}},
        {"code prefix only in the code search", "234", {"Dal"}, {}},
        {"barcode prefix", "8901", {"Dal"}, {"Dal"}},
        {"lower case finds capitals", "rx", {"Rice 50% off"}, {"Rice 50% off"}},
        {"quote", "q'", {"Rock's salt"}, {"Rock's salt"}},
        {"no match", "zz", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(get_all({{"filters", {{"search", c.text}}}}), c.get_all);
        EXPECT_EQ(search_by_code(c.text), c.by_code);
    }
}

// A search longer than the connection's LIKE limit finds nothing at once,
// whichever path decides it, so one call cannot hold the lock for minutes;
// one just under the limit still searches.
TEST_F(ProductsTest, SearchesBeyondTheLikeLimitFindNothing) {
    // The name is long enough to contain the longest text that still fits, so an empty answer
    // below comes from the length limit and not from a failed match.
    const std::string long_name(300, 'a');
    product({{"name", long_name}, {"price", 1}});
    const std::size_t fits = db::kLikePatternLimit - 2;  // LIKE's pattern adds a % on each side
    // Both texts are exactly as long as fits, one plain and one with a wildcard, because the two
    // kinds may be decided differently.
    for (const std::string& text : {std::string(fits, 'a'), std::string(fits - 1, 'a') + "%"})
        EXPECT_EQ(get_all({{"filters", {{"search", text}}}}), Names{long_name}) << text.size();
    // A wildcard counts towards the length like any other byte: fits letters plus one % are one
    // byte too many, though the pattern would match the name.
    for (const std::string& text : {std::string(fits + 1, 'a'), std::string(fits, 'a') + "%", std::string(300, '_')})
        EXPECT_EQ(get_all({{"filters", {{"search", text}}}}), Names{}) << text.size();
    EXPECT_EQ(get_all({{"filters", {{"search", std::string(fits + 1, 'a')}}}}), Names{});
    // The parties search takes its text directly under "search", without a filters object, and
    // likewise answers an over-long one with an empty array and no error.
    auto parties = ok("parties_get_all", {{"search", std::string(300, '%')}});
    EXPECT_EQ(parties, Json::array());
}

// The text search gives what the five LIKEs give, whether it is decided by
// the one-call text test alone (plain ASCII searches) or by the LIKEs too.
TEST_F(ProductsTest, SearchAgreesWithLike) {
    sign_in_as("manager");
    product({{"name", "Basmati Rice"}, {"sku", "BR-10"}, {"price", 1}});
    product({{"name", "rice bran oil"}, {"barcode", "RB_77"}, {"price", 1}});
    product({{"name", "Ghee"}, {"item_code", "G\u00e9-1"}, {"hsn_code", "0405"}, {"price", 1}});
    product({{"name", "Tea \u00c9lite"}, {"price", 1}});
    product({{"name", std::string("Salt\0 hidden", 12)}, {"sku", "S1"}, {"price", 1}});  // LIKE stops at the NUL
    product({{"name", "aaab"}, {"sku", "abab"}, {"price", 1}});
    // SQLite's LIKE folds case for ASCII letters alone. So "gé" finds item code "Gé-1", but "GÉ"
    // does not, and "élite" misses "Élite". "aab" inside "aaab" needs a scan that restarts one
    // byte after a partial match, while "aaaab" has one letter too many. "hidden" lies behind the
    // NUL, where LIKE never looks.
    const std::vector<std::string> searches = {
        "rice", "RICE", "Rice b", "br-1", "rb_7", "0405", "4", "g\u00e9", "G\u00c9", "\u00e9lite", "\u00c9lite", "hidden",
        "salt", "aab", "abab", "ba", "aaaab", "r_ce", "%oil", "o%l", "", " ", "zz", "-", "\\", "'",
    };
    for (const std::string& text : searches) {
        SCOPED_TRACE(text);
        Names like;
        // The parameter is numbered, so one bind serves the five comparisons. The names in this
        // test are distinct, which leaves ORDER BY name a single possible order.
        auto st = conn().prepare(
            "SELECT name FROM products WHERE is_active = 1 AND (name LIKE ?1 OR sku LIKE ?1 OR barcode LIKE ?1 "
            "OR item_code LIKE ?1 OR hsn_code LIKE ?1) ORDER BY name");
        st.bind(1, "%" + text + "%");
        while (st.step()) like.push_back(st.get<std::string>(0));
        EXPECT_EQ(get_all({{"filters", {{"search", text}}}}), like);
    }
}

// LIKE refuses patterns over its length limit (the list is then empty); the
// search follows the same limit, and a long search over a long name stays a
// plain scan of the name.
TEST_F(ProductsTest, LongSearchesFollowTheLikeLimit) {
    sign_in_as("manager");
    // Passing -1 reads the limit and leaves it unchanged.
    const int limit = sqlite3_limit(conn().handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    // The one "b" sits at the very end, so a search for a long run of "a" and a "b" nearly matches
    // at a million positions before it succeeds. A scan that compared the whole text afresh at
    // each of them would cost about a million times the text's length.
    product({{"name", std::string(1'000'000, 'a') + "b"}, {"price", 1}});
    product({{"name", "short"}, {"price", 1}});
    const auto longest = static_cast<std::size_t>(limit - 2);  // with the two '%' around it
    // A text of longest bytes makes a pattern of exactly the limit and is still answered; the
    // upper-case one shows that folding holds at that length too. The last two are one byte longer
    // and find nothing, although both would match the long name as patterns.
    const std::pair<std::string, std::size_t> cases[] = {
        {std::string(longest - 1, 'a') + "b", 1},
        {std::string(longest - 1, 'A') + "B", 1},
        {std::string(longest - 1, 'a') + "c", 0},
        {std::string(longest, 'a') + "b", 0},  // one byte over: refused
        {std::string(longest + 1, '%'), 0},
    };
    for (const auto& [text, found] : cases) {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(get_all({{"filters", {{"search", text}}}}).size(), found);
    }
}

TEST_F(ProductsTest, CodeSearchIsCappedAndOrderedByItemCode) {
    // Creating A12 first and A01 last keeps insertion order from passing for item code order. The
    // zero padding makes text order equal number order, with A02 before A10.
    for (int i = 12; i >= 1; --i) product({{"name", fmt::format("P{}", i)}, {"item_code", fmt::format("A{:02}", i)}, {"price", 1}});
    product({{"name", "no item code"}, {"sku", "A-sku"}, {"price", 1}});
    product({{"name", "lower"}, {"item_code", "a00"}, {"price", 1}});
    auto gone = product({{"name", "deleted"}, {"item_code", "A00"}, {"price", 1}});
    ok("products_delete", {{"id", gone}});

    // Null item codes first, then byte order (capitals before lower case).
    EXPECT_EQ(search_by_code("A"), (Names{"no item code", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}));
    // "a0" matches A01 to A09 and a00, exactly ten rows, with a00 last because lower case sorts
    // behind capitals. If the deleted A00 were counted there would be eleven, and the cap would
    // push "lower" out.
    EXPECT_EQ(search_by_code("a0").size(), 10u);
    EXPECT_EQ(search_by_code("a0").back(), "lower");
    EXPECT_EQ(search_by_code("A1"), (Names{"P10", "P11", "P12"}));
}

// The code search looks rows up through the code indexes and the text search
// skips rows by a quicker test first; whatever the text, both must answer
// what the plain LIKE statements answer.
TEST_F(ProductsTest, SearchesAnswerWhatThePlainLikeStatementsAnswer) {
    // A small alphabet makes collisions and shared prefixes frequent. It holds both cases, the two
    // LIKE wildcards and a two-byte character, the inputs on which a shortcut is most likely to
    // differ from LIKE.
    const std::vector<std::string> alphabet = {"a", "A", "b", "B", "0", "1", "-", "_", "%", "\xC3\xA9"};
    // A fixed seed gives the same number sequence in each run, so a disagreement can be
    // reproduced.
    std::mt19937 rng(7);
    auto random_code = [&](int max_len) {
        std::string code;
        // The length is 1 to max_len alphabet entries, not bytes, since one entry is two bytes
        // long.
        for (int n = 1 + static_cast<int>(rng() % max_len); n > 0; --n) code += alphabet[rng() % alphabet.size()];
        return code;
    };
    {
        // One transaction holds the bulk inserts, and the inner block ends it and its statement
        // before the searches begin.
        db::Transaction tx(conn());
        // Random codes may collide with a unique column. OR IGNORE then skips that row, so the
        // first loop can add fewer than 600.
        auto st = conn().prepare(
            "INSERT OR IGNORE INTO products (item_code, name, sku, barcode, price, is_active) VALUES (?1,?2,?3,?4,1,?5)");
        for (int i = 0; i < 600; ++i) {
            st.reset();
            // Only a handful without an item code: their order among themselves is the engine's.
            std::optional<std::string> item = i % 150 == 0 ? std::nullopt : std::optional(random_code(4));
            // Item codes are null for i = 0, 150, 300 and 450, at most four rows. That is under
            // the limit of 10, so the cap never has to choose among rows whose order is undefined.
            std::optional<std::string> sku = i % 3 == 0 ? std::nullopt : std::optional(random_code(4));
            std::optional<std::string> barcode = i % 4 == 0 ? std::nullopt : std::optional(random_code(5));
            st.bind_all(item, random_code(6) + " " + random_code(3), sku, barcode, i % 11 != 0);
            st.run();
        }
        // Many rows behind one prefix, so the plain walk is chosen for it.
        for (int i = 0; i < 1100; ++i) {
            // The codes run from zz1100 down to zz0001, so ids rise as item codes fall and a walk
            // in id order would give a wrong first ten. The sku prefix "Z-" provides a second
            // large group.
            st.reset();
            st.bind_all(fmt::format("zz{:04}", 1100 - i), fmt::format("z{}", i), fmt::format("Z-{}", i), nullptr, 1);
            st.run();
        }
        tx.commit();
    }

    // The plain statement; runs of equal item codes (only nulls) sorted by id.
    auto plain = [&](const std::string& code) {
        auto st = conn().prepare(
            "SELECT p.id, p.item_code FROM products p WHERE p.is_active = 1 AND (p.item_code LIKE ?1 OR "
            "p.barcode LIKE ?1 OR p.sku LIKE ?1) ORDER BY p.item_code LIMIT 10");
        // Appending % makes this a prefix match, while wildcards inside the code keep their
        // meaning.
        st.bind(1, code + "%");
        std::vector<std::pair<std::optional<std::string>, std::int64_t>> rows;
        while (st.step()) rows.emplace_back(st.get<std::optional<std::string>>(1), st.get<std::int64_t>(0));
        // Pairs compare by item code and then id. An empty optional sorts before any value and
        // strings compare by byte, the same order as SQLite's, so this only settles the order
        // among the nulls.
        std::stable_sort(rows.begin(), rows.end());
        return rows;
    };
    // Brings the command's reply into the same pairs and the same order as the plain statement, so
    // the two can be compared directly.
    auto command = [&](const std::string& code) {
        std::vector<std::pair<std::optional<std::string>, std::int64_t>> rows;
        for (const auto& p : ok("products_search_by_code", {{"code", code}}))
            rows.emplace_back(p["item_code"].is_null() ? std::nullopt : std::optional(p["item_code"].get<std::string>()),
                              p["id"].get<std::int64_t>());
        std::stable_sort(rows.begin(), rows.end());
        return rows;
    };

    // The text with a NUL is built with an explicit length of 3. LIKE stops at the NUL, before the
    // appended %, so it asks for a code that is just "a" in either case, not for a prefix.
    std::vector<std::string> codes = {"", "%", "_", "z", "Z", "zz", "ZZ0", "z-", "Z-1", "zz1", "\xC3\xA9", "a\xC3\xA9",
                                      std::string("a\0b", 3), "aAbB0", "ABABAB0", "abababa"};
    for (const auto& a : alphabet) {
        codes.push_back(a);
        for (const auto& b : alphabet) {
            codes.push_back(a + b);
            for (const auto& c : alphabet)
                if (codes.size() % 3 == 0) codes.push_back(a + b + c);
        }
    }
    // The text search: the same rows, sorted by name.
    auto plain_text = [&](const std::string& text) {
        auto st = conn().prepare(
            "SELECT p.id FROM products p WHERE p.is_active = 1 AND (p.name LIKE ?1 OR p.sku LIKE ?1 OR "
            "p.barcode LIKE ?1 OR p.item_code LIKE ?1 OR p.hsn_code LIKE ?1)");
        st.bind(1, "%" + text + "%");
        std::vector<std::int64_t> ids;
        while (st.step()) ids.push_back(st.get<std::int64_t>(0));
        // Names can repeat, and the order among equal names is not defined. Ids are therefore
        // compared sorted, and the order by name is checked separately on the command's reply.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto command_text = [&](const std::string& text) {
        Json list = ok("products_get_all", {{"filters", {{"search", text}}}});
        std::vector<std::int64_t> ids;
        // Starts empty, which sorts before or equal to any name, so the first row passes the order
        // check.
        std::string last;
        for (const auto& p : list) {
            ids.push_back(p["id"].get<std::int64_t>());
            EXPECT_LE(last, p["name"].get<std::string>()) << "sorted by name";
            last = p["name"].get<std::string>();
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    int found = 0;
    for (const auto& code : codes) {
        SCOPED_TRACE(code);
        auto expected = plain(code);
        // Counts the texts for which the plain statement found something. Without the check after
        // the loop, the test could pass on two empty answers every time.
        found += !expected.empty();
        ASSERT_EQ(command(code), expected);
        ASSERT_EQ(command_text(code), plain_text(code));
    }
    EXPECT_GT(found, static_cast<int>(codes.size()) / 4) << "the catalogue should give many texts something to find";
}

TEST_F(ProductsTest, LookupByBarcodeIsExactAndPrefersTheBarcode) {
    // The two products hold each other's codes crosswise, so both lookups have two candidates and
    // just the barcode-first rule decides. Since each wins once, age or id cannot be what settles
    // it.
    auto tea = product({{"name", "Tea"}, {"item_code", "T1"}, {"sku", "SKU9"}, {"barcode", "5000"}, {"price", 1}});
    // This product's barcode is the other's item code, and it was made later.
    auto later = product({{"name", "Later"}, {"item_code", "5000"}, {"barcode", "T1"}, {"price", 1}});

    struct Case {
        std::string code;
        std::int64_t expected;  // 0: null
    };
    const std::vector<Case> cases = {
        {"5000", tea},   // barcode of Tea beats item code of Later
        {"T1", later},   // barcode of Later beats item code of Tea
        {"t1", 0},       // case-sensitive
        {" T1", 0},      // not trimmed
        {"SKU9", 0},     // the SKU is not looked at
        {"500", 0},      // no prefix matching
        {"%", 0},        // no pattern matching
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Json p = ok("products_get_by_barcode", {{"barcode", c.code}});
        if (c.expected == 0) EXPECT_EQ(p, Json());
        else EXPECT_EQ(p.value("id", 0), c.expected);
    }

    // Once the barcode's owner is deleted, the item code match is what remains.
    ok("products_delete", {{"id", tea}});
    // The deleted barcode owner no longer hides the other product, so the same scan now finds
    // "Later" through its item code.
    EXPECT_EQ(ok("products_get_by_barcode", {{"barcode", "5000"}}).value("id", 0), later);
    ok("products_delete", {{"id", later}});
    EXPECT_EQ(ok("products_get_by_barcode", {{"barcode", "5000"}}), Json());
    // Reading by id still returns a deleted product, with its barcode kept.
    Json deleted = by_id(tea);
    EXPECT_EQ(deleted["is_active"], false);
    EXPECT_EQ(deleted["barcode"], "5000");
}

// The catalogue list reads on its own lane: a scan's lookup is answered while
// that list holds its lane, and the lane's connection never writes.
TEST_F(ProductsTest, TheCatalogueListHasItsOwnLane) {
    auto tea = product({{"name", "Tea"}, {"item_code", "T1"}, {"barcode", "5000"}, {"price", 1}});
    // Held through a pointer so that the lane can be released in the middle of the test, before
    // the result is judged.
    std::unique_ptr<db::DbLock> lane(new db::DbLock(db::read_lock(*state)));
    EXPECT_NE(&lane->conn(), &state->conn);
    // The refused DELETE must also leave the table intact, since the lookup below still has to
    // find the product.
    EXPECT_THROW(lane->conn().exec("DELETE FROM products"), db::DbError);
    // The async policy forces a separate thread; a deferred call would not start during the timed
    // wait. The future is destroyed before the lane and its destructor waits for the thread, so
    // leaving the test with the lane still held could hang for good.
    auto lookup = std::async(std::launch::async, [&] {
        return handle_command(*state, "products_get_by_barcode", CallArgs{{{"barcode", "5000"}}, false, session_token});
    });
    const bool answered = lookup.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    lane.reset();  // a lookup stuck behind the lane finishes now, so the test ends either way
    ASSERT_TRUE(answered) << "the lookup waited for the lane";
    Reply r = lookup.get();
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(Json::parse(r.text).value("id", 0), tea);
    // This comes after the release because the list takes the same lane itself.
    EXPECT_EQ(get_all(Json::object()), Names{"Tea"});
}

// A database without a file has no second connection: the list reads on the main one.
TEST(ReadLaneTest, ADatabaseInMemoryReadsOnTheMainConnection) {
    // In SQLite, a second connection to ":memory:" would open its own empty database, so sharing
    // the main connection is the way to see the same rows.
    DbState memory(db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    auto lane = db::read_lock(memory);
    EXPECT_EQ(&lane.conn(), &memory.conn);
}

// Builds on the product fixture for its admin session and its create helpers, since deleting a
// category also changes products.
class CategoriesTest : public ProductsTest {
protected:
    Names category_names() {
        Names out;
        for (const auto& c : ok("categories_get_all")) out.push_back(c.at("name").get<std::string>());
        return out;
    }
};

TEST_F(CategoriesTest, ListedBySortOrderThenName) {
    category({{"name", "b"}, {"sort_order", 1}});
    category({{"name", "B"}, {"sort_order", 1}});
    // Without a sort_order the category gets 0, which places it between "top" at -1 and the two at
    // 1. Those two tie and fall back to byte order, so "B" precedes "b".
    category({{"name", "z"}});
    category({{"name", "top"}, {"sort_order", -1}});
    auto gone = category({{"name", "gone"}});
    ok("categories_delete", {{"id", gone}});
    EXPECT_EQ(category_names(), (Names{"top", "z", "B", "b"}));
}

TEST_F(CategoriesTest, NamesStayTakenAfterDeletion) {
    auto old = category({{"name", "Bakery"}});
    ok("categories_delete", {{"id", old}});
    EXPECT_EQ(err("categories_create", {{"data", {{"name", "Bakery"}}}}), "UNIQUE constraint failed: categories.name");
    // Names are compared with case, so "bakery" is free although "Bakery" is taken. Renaming it to
    // the exact spelling then collides with the deleted row.
    auto other = category({{"name", "bakery"}});
    EXPECT_EQ(err("categories_update", {{"id", other}, {"data", {{"name", "Bakery"}}}}),
              "UNIQUE constraint failed: categories.name");
}

TEST_F(CategoriesTest, UpdateOverwritesAllFour) {
    auto id = category({{"name", "Tea"}, {"description", "leaf"}, {"color", "#2E7D32"}, {"sort_order", 5}});
    // The sent empty description is kept as an empty string, while the absent color becomes null
    // and the absent sort_order becomes 0.
    EXPECT_EQ(ok("categories_update", {{"id", id}, {"data", {{"name", "Teas"}, {"description", ""}}}}), Json());
    Json c = ok("categories_get_all").at(0);
    EXPECT_EQ(c, (Json{{"id", id}, {"name", "Teas"}, {"description", ""}, {"color", nullptr}, {"sort_order", 0},
                       {"is_active", true}}));
    // Unknown ids answer null and change nothing, as they do for products.
    EXPECT_EQ(ok("categories_update", {{"id", id + 7}, {"data", {{"name", "Ghost"}}}}), Json());
    EXPECT_EQ(ok("categories_delete", {{"id", id + 7}}), Json());
    EXPECT_EQ(category_names(), Names{"Teas"});
}

TEST_F(CategoriesTest, DeleteUncategorisesItsProducts) {
    auto fruit = category({{"name", "Fruit"}});
    auto veg = category({{"name", "Veg"}});
    auto apple = product({{"name", "Apple"}, {"category_id", fruit}, {"price", 1}, {"stock_quantity", 4}});
    auto old = product({{"name", "Old pear"}, {"category_id", fruit}, {"price", 1}});
    auto carrot = product({{"name", "Carrot"}, {"category_id", veg}, {"price", 1}});
    ok("products_delete", {{"id", old}});
    Json apple_before = by_id(apple);

    EXPECT_EQ(ok("categories_delete", {{"id", fruit}}), Json());
    EXPECT_EQ(category_names(), Names{"Veg"});
    // Asking for deleted products as well shows that no row at all still points to the removed
    // category.
    EXPECT_EQ(get_all({{"filters", {{"category_id", fruit}, {"active_only", false}}}}), Names{});
    Json apple_after = by_id(apple);
    EXPECT_EQ(apple_after["category_id"], nullptr);
    EXPECT_EQ(apple_after["category_name"], nullptr);
    // The two fields that should have changed are put back to their old values, so comparing the
    // whole records proves that the rest, the stock of 4 included, is untouched.
    apple_after["category_id"] = apple_before["category_id"];
    apple_after["category_name"] = apple_before["category_name"];
    EXPECT_EQ(apple_after, apple_before) << "nothing else of the product changes";
    EXPECT_EQ(by_id(old)["category_id"], nullptr) << "deleted products too";
    EXPECT_EQ(by_id(carrot)["category_name"], "Veg");
}

TEST_F(CategoriesTest, FailedDeleteLeavesCategoryAndProducts) {
    auto veg = category({{"name", "Veg"}});
    auto carrot = product({{"name", "Carrot"}, {"category_id", veg}, {"price", 1}});
    // The trigger makes the step that clears the products' category fail. RAISE(ABORT) undoes just
    // the statement that hit it, so a change already made to the category row disappears only if
    // both steps share a transaction that is rolled back.
    conn().exec(
        "CREATE TRIGGER refuse_uncategorise BEFORE UPDATE OF category_id ON products "
        "BEGIN SELECT RAISE(ABORT, 'products are locked'); END;");
    EXPECT_EQ(err("categories_delete", {{"id", veg}}), "products are locked");
    EXPECT_EQ(category_names(), Names{"Veg"}) << "the category's own update was rolled back";
    EXPECT_EQ(by_id(carrot)["category_id"], veg);
}

}  // namespace
}  // namespace corvello::testing
