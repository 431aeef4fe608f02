// Results are written straight from the value; the text must stay byte for
// byte what the JSON tree gives.
#include "support.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace corvello::testing {

// Writes the same value as JSON in two ways, directly with result_text and through a tree with
// to_json and write_json, and requires identical text. The record types here exist only as
// samples: their FIELDS lists name the members to write, and nesting one in another exercises
// lists, optionals and maps. expect_same() makes the comparison for the numbers, strings, records
// and long lists that the tests feed it, with the tree's text as the reference.
struct Inner {
    std::string text;
    std::optional<double> amount;
};
FIELDS(Inner, text, amount)

struct Outer {
    std::int64_t id = 0;
    std::optional<std::int64_t> ref;
    std::int32_t small = 0;
    bool flag = false;
    double value = 0;
    std::string name;
    std::optional<std::string> note;
    std::vector<Inner> lines;
    std::optional<Inner> extra;
    TextMap map;
    Json tree;
};
FIELDS(Outer, id, ref, small, flag, value, name, note, lines, extra, map, tree)

struct Empty {};
// A record without fields is the edge case where there is nothing to put between the braces.
FIELDS(Empty)

namespace {

template <class T>
void expect_same(const T& value) {
    EXPECT_EQ(detail::result_text(value), write_json(to_json(value)));
}

TEST(ResultText, NumbersMatchTheTreeWriter) {
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 rng(42);
    // Hand-picked edges: negative zero, values on both sides of a change of notation, the smallest
    // and largest doubles, and infinity and NaN, for which JSON has no number.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  12.5,
                                  1e-5,
                                  9.999999999999999e-6,
                                  1e16,
                                  9999999999999998.0,
                                  1e21,
                                  1e22,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = rng();
        double d;
        // Random bits read as a double reach all sizes of exponent, NaN included. memcpy is the
        // defined way to reinterpret them.
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
        // Amounts with two decimals from -10000.00 to 10000.00. The cast to signed comes before
        // the subtraction, because an unsigned value below 1000000 would wrap round.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000) / 100.0);
    }
    for (double v : values) {
        SCOPED_TRACE(v);
        expect_same(v);
        EXPECT_EQ(format_number(v), write_json(OrderedJson(v)));
    }
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max()})
        expect_same(v);
}

// Whole numbers take a shortcut; the text must still be the shortest
// round-trip form, as the fixed notation of the standard library gives it.
TEST(ResultText, WholeNumbersKeepTheirShortestForm) {
    // Whole numbers keep ".0" and are written out in full up to the last step before 1e16, where
    // the exponent form takes over.
    const std::vector<std::pair<double, std::string>> table = {
        {100.0, "100.0"},
        {-5.0, "-5.0"},
        {999999999999999.0, "999999999999999.0"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e16"},
        {-1e16, "-1e16"},
    };
    for (const auto& [v, text] : table) EXPECT_EQ(format_number(v), text) << v;
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // The range runs from -1e15 to 1e15 - 1, below 2^53, so each integer is held exactly.
        const double v = static_cast<double>(static_cast<std::int64_t>(rng() % 2'000'000'000'000'000) - 1'000'000'000'000'000);
        char buf[40];
        // Fixed notation gives a whole number no decimal point, hence the added ".0". to_chars
        // writes no ending zero byte, so res.ptr marks the end.
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        ASSERT_EQ(format_number(v), std::string(buf, res.ptr) + ".0") << v;
    }
}

TEST(ResultText, StringsMatchTheTreeWriter) {
    std::string every_byte;
    // The bytes from 128 up do not form valid UTF-8 in this order, so malformed text is compared
    // too. The zero byte has its own case below.
    for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
    for (const std::string& s : {std::string(), every_byte, std::string("\"\\"), std::string("plain"),
                                 std::string("₹ 12\n\t\x01 end\\"), std::string(1, '\0')})
        expect_same(s);
}

TEST(ResultText, RecordsListsAndMapsMatchTheTreeWriter) {
    Outer o;
    o.id = 7;
    o.small = -3;
    o.flag = true;
    o.value = 2.5;
    o.name = "a\"b";
    o.lines = {{"x", 1.0}, {"y\n", std::nullopt}};
    o.map = {{"b", "2"}, {"a", "1"}};
    o.tree = Json{{"zeta", 1}, {"alpha", {1, 2.0, nullptr}}};
    expect_same(o);
    // The first comparison ran with these optionals unset; now they are filled. An empty note is a
    // value and differs from a missing one.
    o.ref = -9;
    o.note = "";
    o.extra = Inner{"z", 0.0};
    expect_same(o);
    expect_same(std::vector<Outer>{o, Outer{}});
    expect_same(std::vector<Outer>{});
    expect_same(std::optional<Outer>{});
    expect_same(TextMap{});
    expect_same(std::vector<Json>{Json::object(), Json::array(), Json("s")});
    expect_same(Empty{});
    expect_same(std::vector<Empty>{{}, {}});
}

// A long list outgrows its text many times over while it is written; the
// bytes must not change at any of those steps.
TEST(ResultText, LongListsMatchTheTreeWriter) {
    std::vector<Outer> list(3000);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].id = static_cast<std::int64_t>(i);
        // Name lengths run from 0 to 299 and line counts from 0 to 3, so the records differ in
        // size and the text grows by uneven steps.
        list[i].name = std::string(i % 300, 'n');
        list[i].lines.assign(i % 4, Inner{std::string(i % 50, 'l'), 0.5 * static_cast<double>(i)});
    }
    expect_same(list);
}

}  // namespace
}  // namespace corvello::testing
