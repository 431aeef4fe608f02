// Rows written straight to JSON text must be the very bytes of reading them
// into records and writing the list: the same rows left out, the same
// numbers and escapes, the same end at a failed step.
#include "db/json_rows.hpp"
#include "support.hpp"

namespace corvello::testing {
namespace {

struct Row {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> code;
    double price = 0;
    std::optional<double> rate;
    bool active = false;
    std::optional<std::int64_t> parent;
};
FIELDS(Row, id, name, code, price, rate, active, parent)

class JsonRowsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        conn().exec("CREATE TABLE t (id, name, code, price, rate, active, parent)");
        // Each row as the engine stores it; some cannot be read as a Row.
        const char* rows[] = {
            "1, 'Rice', 'R1', 10.0, 5, 1, NULL",
            "2, 'Quote \" and \\ back', NULL, 0.1, NULL, 0, 7",
            "3, 'tab\t' || char(1) || char(31) || ' ₹ é', '', 1e16, 1e-7, 1, NULL",
            "4, NULL, 'no name', 1, 1, 1, 1",          // left out: name NULL
            "5, 'price as text', NULL, 'ten', 1, 1, 1",  // left out: text price
            "6, 'negative zero', NULL, -0.0, 12345678.9, 0, NULL",
            "7, 'integer price', NULL, 42, -3, 2, NULL",
            "8, 'rate as text', NULL, 1, '5', 1, NULL",  // left out
        };
        for (const char* r : rows) conn().exec((std::string("INSERT INTO t VALUES (") + r + ")").c_str());
    }
    std::string streamed() {
        auto st = conn().prepare("SELECT id, name, code, price, rate, active, parent FROM t ORDER BY id");
        std::string out;
        db::append_rows_json<Row>(st, out);
        return out;
    }
    std::string through_records() {
        auto st = conn().prepare("SELECT id, name, code, price, rate, active, parent FROM t ORDER BY id");
        return detail::result_text(db::collect_rows<Row>(st));
    }
};

TEST_F(JsonRowsTest, SameBytesAsRecords) {
    const std::string text = streamed();
    EXPECT_EQ(text, through_records());
    const Json parsed = Json::parse(text);
    ASSERT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed[1]["name"], "Quote \" and \\ back");
}

TEST_F(JsonRowsTest, EmptyAndFailedStepEndTheListAlike) {
    for (std::int64_t failing_step : {1, 2, 4}) {
        SCOPED_TRACE(failing_step);
        db::fault::arm(failing_step + 1);  // the prepare counts first
        const std::string a = streamed();
        db::fault::arm(failing_step + 1);
        const std::string b = through_records();
        db::fault::disarm();
        EXPECT_EQ(a, b);
        EXPECT_TRUE(Json::accept(a));
    }
    conn().exec("DELETE FROM t");
    EXPECT_EQ(streamed(), "[]");
}

}  // namespace
}  // namespace corvello::testing
