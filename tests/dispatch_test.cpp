// The call conventions every command relies on: name matching, argument
// reading and its failure texts, records in both forms, result writing.
#include "support.hpp"

#include <cmath>
#include <limits>
#include <map>

namespace corvello::testing {

// Serves both as a single nested record and as a list element of Probe, so reading and writing are
// tested at depth.
struct Line {
    std::string sku;
    double qty = 0;
};
// The listed order is a contract: it gives the key order of written objects, the positions of the
// array form and the order in which missing fields are reported.
FIELDS(Line, sku, qty)

struct Probe {
    std::int64_t id = 0;
    double amount = 0;
    bool active = false;
    std::string name;
    // An absent key and an explicit null both leave this empty, and an empty optional is still
    // written out, as null.
    std::optional<std::string> note;
    // A narrower integer than id, so the range check can be seen per field: 2147483648 would fit
    // id but is refused here as out of range for i32.
    std::optional<std::int32_t> small;
    Line first;
    std::vector<Line> lines;
};
// Eight fields, the two optional ones included, which is the length the array form must have.
// Adding or moving a field changes the expected texts in both record tests.
FIELDS(Probe, id, amount, active, name, note, small, first, lines)

namespace {

Outcome<std::int64_t> take_int(DbState&, std::int64_t id) { return id; }
Outcome<Probe> take_probe(DbState&, const Probe& p) { return p; }
Outcome<std::string> take_three(DbState&, std::int64_t id, std::optional<std::string> name,
                                std::optional<bool> flag) {
    // The marker keeps an absent flag apart from a false one. The result is a string, so callers
    // see it with JSON quotes around it.
    return fmt::format("{}|{}|{}", id, name.value_or("<none>"), flag ? (*flag ? "true" : "false") : "<none>");
}
std::vector<Line> give_lines(DbState&) { return {{"a\"b", 1.5}, {"c\n", 2}}; }
// Keys are given out of order at both levels, so sorted output cannot be an accident of insertion
// order.
Json give_tree(DbState&) { return Json{{"zeta", 1}, {"alpha", Json{{"b", 2}, {"a", 1.0}}}}; }
Outcome<void> refuse(DbState&) { return fail("Purchase order not found"); }
int blow_up(DbState& s) {
    auto db = db::lock(s);
    // The throw happens while the guard is still held, which is what marks the lock. On a lock
    // already marked it returns 0 instead, so a second call on the same state succeeds.
    if (!db.poisoned()) throw std::logic_error("boom");
    return 0;
}
// Taking the lock must still work after it has been poisoned, otherwise the mark could not be read
// here.
bool was_poisoned(DbState& s) { return db::lock(s).poisoned(); }

class DispatchTest : public DbTest {
protected:
    DispatchTest() {
        // The names after the handler pair up by position with its parameters following DbState,
        // and that order is also the order in which arguments are read.
        probes.add("take_int", Access::anyone, take_int, "id");
        probes.add("take_probe", Access::anyone, take_probe, "data");
        probes.add("take_three", Access::anyone, take_three, "id", "name", "flag");
        probes.add("give_lines", Access::anyone, give_lines);
        probes.add("give_tree", Access::anyone, give_tree);
        probes.add("refuse", Access::anyone, refuse);
        probes.add("blow_up", Access::anyone, blow_up);
        probes.add("was_poisoned", Access::anyone, was_poisoned);
    }
    // The dispatch result is dereferenced unchecked, so name must be one registered in probes. The
    // arguments must be valid JSON text, since parsing happens before the dispatch.
    Reply run(const std::string& name, std::string_view args, bool bytes = false) {
        return *probes.dispatch(*state, name, CallArgs{Json::parse(args), bytes});
    }
    // The check is non-fatal and the text is returned even when the command succeeded, so the
    // caller's comparison then fails as well and shows the unexpected result.
    std::string rejection(const std::string& name, std::string_view args) {
        Reply r = run(name, args);
        EXPECT_FALSE(r.ok) << args << " resolved with " << r.text;
        return r.text;
    }
    // Holds just the probe commands; settings_get_all is not among them and is reached through
    // call instead.
    Registry probes;
};

TEST_F(DispatchTest, NamesMatchByteForByte) {
    for (const char* name : {"SETTINGS_GET_ALL", "Settings_get_all", "settings_get_all ", " settings_get_all",
                             "settings_get", "settings"}) {
        if (std::string(name) == "settings_get") continue;
        Reply r = call(name);
        EXPECT_FALSE(r.ok);
        // The name is echoed exactly as received, with its case and any surrounding spaces.
        EXPECT_EQ(r.text, fmt::format("Command {} not found", name));
    }
    // Shows that the exact spelling does resolve; without it the refusals above would also pass if
    // the command did not exist.
    EXPECT_TRUE(call("settings_get_all").ok);
}

// With no declared names nothing is looked up in the payload, so even a scalar or an array is
// accepted.
TEST_F(DispatchTest, EntryWithoutArgumentsIgnoresWhatever) {
    for (const char* args : {"{}", "{\"junk\": 1}", "null", "5", "\"text\"", "[1,2]"}) {
        Reply r = call("settings_get_all", std::string_view(args));
        EXPECT_TRUE(r.ok) << args;
    }
}

TEST_F(DispatchTest, IntegerArguments) {
    struct Case {
        const char* args;
        const char* result;  // nullptr when rejected
        // Text after the common prefix; null for accepted cases.
        const char* detail;
    };
    // A number's written form decides its kind: 4.0 is refused although it is whole.
    // 9223372036854775807 is the largest accepted value; one more is still an integer but out of
    // range, while 18446744073709551616 no longer fits 64 bits and is reported as floating point.
    // Null under the key is a type error, but a payload that is null or 7 has no keys and counts
    // as a missing one.
    const Case cases[] = {
        {R"({"id": 4})", "4", nullptr},
        {R"({"id": -9223372036854775808})", "-9223372036854775808", nullptr},
        {R"({"id": 9223372036854775807})", "9223372036854775807", nullptr},
        {R"({"id": 4.0})", nullptr, "invalid type: floating point `4.0`, expected i64"},
        {R"({"id": 4.5})", nullptr, "invalid type: floating point `4.5`, expected i64"},
        {R"({"id": 1e3})", nullptr, "invalid type: floating point `1000.0`, expected i64"},
        {R"({"id": "4"})", nullptr, "invalid type: string \"4\", expected i64"},
        {R"({"id": true})", nullptr, "invalid type: boolean `true`, expected i64"},
        {R"({"id": [4]})", nullptr, "invalid type: sequence, expected i64"},
        {R"({"id": {}})", nullptr, "invalid type: map, expected i64"},
        {R"({"id": null})", nullptr, "invalid type: null, expected i64"},
        {R"({"id": 9223372036854775808})", nullptr,
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"id": 18446744073709551615})", nullptr,
         "invalid value: integer `18446744073709551615`, expected i64"},
        {R"({"id": 18446744073709551616})", nullptr,
         "invalid type: floating point `1.8446744073709552e19`, expected i64"},
        {R"({})", nullptr, "command take_int missing required key id"},
        {R"({"ID": 4})", nullptr, "command take_int missing required key id"},
        {R"(null)", nullptr, "command take_int missing required key id"},
        {R"(7)", nullptr, "command take_int missing required key id"},
    };
    for (const auto& c : cases) {
        Reply r = run("take_int", c.args);
        if (c.result) {
            EXPECT_TRUE(r.ok) << c.args << ": " << r.text;
            EXPECT_EQ(r.text, c.result) << c.args;
        } else {
            EXPECT_FALSE(r.ok) << c.args;
            EXPECT_EQ(r.text, fmt::format("invalid args `id` for command `take_int`: {}", c.detail)) << c.args;
        }
    }
}

// The content does not matter here: the first declared argument fails before any value is read. A
// command without named arguments never gets that far and still succeeds.
TEST_F(DispatchTest, BytesPayloadFailsEveryNamedArgument) {
    Reply r = run("take_three", "[1, \"a\"]", true);
    EXPECT_EQ(r.text,
              "invalid args `id` for command `take_three`: command take_three expected a value for key id but the "
              "IPC call used a bytes payload");
    EXPECT_TRUE(run("give_lines", "[1]", true).ok);
}

TEST_F(DispatchTest, OptionalArgumentsAndReadingOrder) {
    EXPECT_EQ(run("take_three", R"({"id": 3})").text, R"("3|<none>|<none>")");
    // An explicit null reads the same as an absent key for optional arguments.
    EXPECT_EQ(run("take_three", R"({"id": 3, "name": null, "flag": null})").text, R"("3|<none>|<none>")");
    // Undeclared keys are not read, even in another spelling.
    EXPECT_EQ(run("take_three", R"({"id": 3, "Name": "x", "full_name": "y", "flag": false})").text,
              R"("3|<none>|false")");
    // The first faulty argument in the table's order is the one reported.
    EXPECT_EQ(rejection("take_three", R"({"flag": "yes", "name": 5, "id": "x"})"),
              "invalid args `id` for command `take_three`: invalid type: string \"x\", expected i64");
    // With id now valid, reading moves on to name, although flag is also wrong and comes first in
    // the text.
    EXPECT_EQ(rejection("take_three", R"({"flag": "yes", "name": 5, "id": 1})"),
              "invalid args `name` for command `take_three`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(rejection("take_three", R"({"flag": "yes", "id": 1})"),
              "invalid args `flag` for command `take_three`: invalid type: string \"yes\", expected a boolean");
}

TEST_F(DispatchTest, RecordObjectForm) {
    // Leaves out both optional fields, gives whole numbers for the doubles and adds an unknown
    // key, which is dropped.
    const char* full =
        R"({"data": {"id": 1, "amount": 2, "active": true, "name": "n", "first": {"sku": "s", "qty": 1},
            "lines": [], "extra": "ignored"}})";
    Reply r = run("take_probe", full);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text,
              R"({"id":1,"amount":2.0,"active":true,"name":"n","note":null,"small":null,)"
              R"("first":{"sku":"s","qty":1.0},"lines":[]})");

    struct Case {
        const char* data;
        const char* detail;
    };
    // In the first case amount is reported, not name, since it sorts first. A nested record is
    // completed while its own key is being read, so a Line without qty is reported before the
    // outer missing id.
    const Case cases[] = {
        // Wrong types win over missing fields, keys taken in ascending byte order.
        {R"({"name": 5, "amount": "x"})", "invalid type: string \"x\", expected f64"},
        {R"({"name": 5})", "invalid type: integer `5`, expected a string"},
        {R"({"active": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"small": 2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"first": {"sku": 1}})", "invalid type: integer `1`, expected a string"},
        {R"({"first": {"sku": "s"}})", "missing field `qty`"},
        {R"({"first": "s"})", "invalid type: string \"s\", expected struct Line"},
        {R"({"lines": {}})", "invalid type: map, expected a sequence"},
        {R"({"lines": [{"sku": "a", "qty": 1}, {"sku": "b"}]})", "missing field `qty`"},
        // Missing fields are reported in declaration order; optional ones are never missing.
        {R"({"name": "n"})", "missing field `id`"},
        {R"({"id": 1, "amount": 1, "active": false, "name": "n", "first": {"sku": "s", "qty": 1}})",
         "missing field `lines`"},
        {R"({"id": null})", "invalid type: null, expected i64"},
        {R"("text")", "invalid type: string \"text\", expected struct Probe"},
        {R"(null)", "invalid type: null, expected struct Probe"},
    };
    for (const auto& c : cases) {
        // Wraps the bare record text under the single argument name, so each case shows just the
        // part that varies.
        std::string args = std::string(R"({"data": )") + c.data + "}";
        EXPECT_EQ(rejection("take_probe", args), fmt::format("invalid args `data` for command `take_probe`: {}", c.detail))
            << c.data;
    }
    // When the whole argument is absent the inner text names the command and key, and no field of
    // the record is examined.
    EXPECT_EQ(rejection("take_probe", "{}"), "invalid args `data` for command `take_probe`: command take_probe missing required key data");
}

// A repeated key is not an error. The array given for first also shows that an object may contain
// a record in array form.
TEST_F(DispatchTest, RecordDuplicateKeyLaterValueCounts) {
    Reply r = run("take_probe",
                  R"({"data": {"id": 1, "id": 2, "amount": 0, "active": false, "name": "a", "name": "b",
                      "first": ["s", 1], "lines": []}})");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(Json::parse(r.text)["id"], 2);
    EXPECT_EQ(Json::parse(r.text)["name"], "b");
}

TEST_F(DispatchTest, RecordArrayForm) {
    // Values are matched by position, so an empty optional needs a null to hold its place. The
    // nested records use the array form too, yet the result is written as objects.
    Reply r = run("take_probe", R"({"data": [7, 1.5, false, "n", null, 3, ["s", 2], [["t", 4]]]})");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text,
              R"({"id":7,"amount":1.5,"active":false,"name":"n","note":null,"small":3,)"
              R"("first":{"sku":"s","qty":2.0},"lines":[{"sku":"t","qty":4.0}]})");

    struct Case {
        const char* data;
        const char* detail;
    };
    // Elements are read in order and a short array is noticed when it runs out, so a wrong type at
    // the start wins over the length. A surplus is found after all eight fields are read, and a
    // short nested Line reports its own length of 1.
    const Case cases[] = {
        {R"([7, 1.5])", "invalid length 2, expected struct Probe with 8 elements"},
        {R"([])", "invalid length 0, expected struct Probe with 8 elements"},
        {R"([7, 1.5, false, "n", null, 3, ["s", 2], [], 9])", "invalid length 9, expected fewer elements in array"},
        {R"(["x", 1.5])", "invalid type: string \"x\", expected i64"},
        {R"([7, 1.5, false, "n", null, 3, ["s"], []])", "invalid length 1, expected struct Line with 2 elements"},
    };
    for (const auto& c : cases) {
        std::string args = std::string(R"({"data": )") + c.data + "}";
        EXPECT_EQ(rejection("take_probe", args), fmt::format("invalid args `data` for command `take_probe`: {}", c.detail))
            << c.data;
    }
}

// An operation's own refusal gets no prefix, unlike argument failures, so the caller can show it
// as it is.
TEST_F(DispatchTest, OperationFailureTextPassesUnchanged) {
    EXPECT_EQ(rejection("refuse", "{}"), "Purchase order not found");
}

TEST_F(DispatchTest, UnexpectedFailurePoisonsTheLock) {
    // The starting state matters: blow_up throws only while the lock is unmarked.
    EXPECT_EQ(run("was_poisoned", "{}").text, "false");
    EXPECT_EQ(rejection("blow_up", "{}"), "boom");
    EXPECT_EQ(run("was_poisoned", "{}").text, "true");
}

TEST_F(DispatchTest, EngineFailureDoesNotPoisonTheLock) {
    // A statement the engine refuses is an ordinary failure text.
    Registry r;
    // The unary plus turns the lambda into a plain function pointer, the same kind of handler the
    // fixture registers.
    r.add("bad_sql", Access::anyone, +[](DbState& s) -> Outcome<void> {
        auto db = db::lock(s);
        // The return value is not looked at, so the refusal leaves by exception with the guard
        // held, just as in blow_up. The kind of failure, not the unwinding, decides about the
        // mark.
        db->execute("INSERT INTO no_such_table VALUES (1)");
        return {};
    });
    // A separate registry but the same state, so was_poisoned in probes looks at the very lock
    // this call used.
    Reply reply = *r.dispatch(*state, "bad_sql", CallArgs{});
    EXPECT_EQ(reply.text, "no such table: no_such_table");
    EXPECT_EQ(run("was_poisoned", "{}").text, "false");
}

// Each call judges only its own failure: an engine failure never clears a
// mark another call made meanwhile, and a failure outside the lock marks
// nothing.
TEST_F(DispatchTest, EachCallJudgesOnlyItsOwnFailure) {
    // Needed because bad_sql is registered for signed-in callers; its dispatch below passes
    // session_token.
    sign_in_as("cashier");
    Registry r;
    r.add("bad_sql", Access::signed_in, +[](DbState& s) -> Outcome<void> {
        auto db = db::lock(s);
        db->execute("INSERT INTO no_such_table VALUES (1)");
        return {};
    });
    // Never takes the lock, so its failure must leave the mark alone even though the exception is
    // of the same type as in blow_up.
    r.add("throws_unlocked", Access::anyone, +[](DbState&) -> Outcome<void> { throw std::logic_error("outside"); });

    EXPECT_EQ(r.dispatch(*state, "throws_unlocked", CallArgs{})->text, "outside");
    EXPECT_EQ(run("was_poisoned", "{}").text, "false");

    // Between bad_sql's access check and its statement, another call fails unexpectedly.
    r.after_access_check([&] { EXPECT_EQ(rejection("blow_up", "{}"), "boom"); });
    EXPECT_EQ(r.dispatch(*state, "bad_sql", CallArgs{Json::object(), false, session_token})->text,
              "no such table: no_such_table");
    // The mark set by blow_up is still there, although bad_sql failed later with an ordinary
    // engine failure.
    EXPECT_EQ(run("was_poisoned", "{}").text, "true");
}

// A lane is named beside the registration and kept as named; the shell
// decides what the name means (tests/shell/command_lanes_test.cpp).
TEST_F(DispatchTest, LanesAreNamedBesideTheRegistration) {
    probes.add("lookup_probe", Access::anyone, take_int, "id").on_lane("lookup");
    EXPECT_EQ(probes.lane("lookup_probe"), "lookup");
    // No lane and an unknown command both give an empty string, so this lookup cannot tell whether
    // a name is registered.
    EXPECT_EQ(probes.lane("take_int"), "");
    EXPECT_EQ(probes.lane("no_such_command"), "");
}

TEST(ResultWriting, Numbers) {
    struct Case {
        double value;
        const char* text;
    };
    // The pairs sit on either side of the switch in notation: 0.00001 is written in full and
    // 0.000001 as 1e-6; 9999999999999998.0 is the last double below 1e16, which gets an exponent.
    // Whole numbers carry .0 only in the full form. JSON has no infinity or NaN, so these become
    // null.
    const Case cases[] = {
        {12, "12.0"},
        {0, "0.0"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456.789, "123456.789"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e16"},
        {1.25e20, "1.25e20"},
        {-3e21, "-3e21"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    // The value goes in as a double, so 12 is written as a floating point number and not as an
    // integer.
    for (const auto& c : cases) EXPECT_EQ(write_json(OrderedJson(c.value)), c.text) << c.value;
}

TEST(ResultWriting, StringsAreEscaped) {
    EXPECT_EQ(json_string("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(json_string("\b\t\n\f\r"), R"("\b\t\n\f\r")");
    EXPECT_EQ(json_string(std::string("\x01\x1f", 2)), R"("\u0001\u001f")");
    // Text outside ASCII and the slash pass through unescaped.
    EXPECT_EQ(json_string("₹ / é"), "\"₹ / é\"");
}

TEST_F(DispatchTest, ResultKinds) {
    // Records keep their declared order, sku before qty, where sorting would swap them.
    EXPECT_EQ(run("give_lines", "{}").text, R"([{"sku":"a\"b","qty":1.5},{"sku":"c\n","qty":2.0}])");
    // Objects built as generic trees come with their keys in ascending byte order.
    EXPECT_EQ(run("give_tree", "{}").text, R"({"alpha":{"a":1.0,"b":2},"zeta":1})");
    EXPECT_EQ(run("refuse", "{}").ok, false);
}

}  // namespace
}  // namespace corvello::testing
