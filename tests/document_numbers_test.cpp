// Document numbers: the newest row of the prefix and local day, plus one.
#include "commands/document_numbers.hpp"
#include "sales_support.hpp"

#include <vector>

namespace corvello::testing {
namespace {

// Each test works on a bare docs table of its own: add inserts a row, and next asks for the number
// that would follow at the fixed kMoment, so no result depends on the clock.
class DocumentNumbersTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The id follows the order of insertion, which is what makes a row the newest; the number
        // itself plays no part in that.
        conn().exec("CREATE TABLE docs (id INTEGER PRIMARY KEY, number TEXT NOT NULL UNIQUE)");
    }
    void add(const std::string& number) { conn().execute("INSERT INTO docs (number) VALUES (?1)", number); }
    std::string next(const char* prefix = "PO") {
        return documents::next_document_number_at(conn(), "docs", "number", prefix, kMoment);
    }

    // 2026-03-14 12:00:00 UTC.
    static constexpr std::time_t kMoment = 1773489600;
};

TEST_F(DocumentNumbersTest, SequenceOfTheNewestRowOfTheDay) {
    // The day in a number is the local one, so the zone is pinned: at kMoment it is 20260314 here.
    ScopedTz tz("UTC0");
    struct Case {
        const char* what;
        std::vector<std::string> rows;  // inserted in this order
        std::string next;
    };
    // Where the newest row's suffix cannot be read or has no successor, counting starts again at
    // 0001, even when an older row of the day ends in 0005. Four digits are the least width, not a
    // limit: 9999 is followed by 10000.
    const std::vector<Case> cases = {
        {"first of the day", {"PO-20260313-0041"}, "PO-20260314-0001"},
        {"one more than the newest", {"PO-20260314-0041"}, "PO-20260314-0042"},
        {"after 9999", {"PO-20260314-9999"}, "PO-20260314-10000"},
        {"after 10000", {"PO-20260314-10000"}, "PO-20260314-10001"},
        {"newest by id, not the highest", {"PO-20260314-0007", "PO-20260314-0003"}, "PO-20260314-0004"},
        {"other prefixes of the column count nothing", {"PO-20260314-0005", "PUR-20260314-0009"}, "PO-20260314-0006"},
        {"a leading plus reads", {"PO-20260314-+41"}, "PO-20260314-0042"},
        {"letters in the suffix", {"PO-20260314-0005", "PO-20260314-07A"}, "PO-20260314-0001"},
        {"an empty suffix", {"PO-20260314-"}, "PO-20260314-0001"},
        {"a suffix beyond 64 bits", {"PO-20260314-99999999999999999999"}, "PO-20260314-0001"},
        {"a successor beyond 64 bits", {"PO-20260314-9223372036854775807"}, "PO-20260314-0001"},
        {"the largest that has a successor", {"PO-20260314-9223372036854775806"},
         "PO-20260314-9223372036854775807"},
        // The day's newest row need not be the table's newest.
        {"the day's newest behind other prefixes", {"PO-20260314-0004", "PUR-20260314-0009", "PUR-20260314-0010"},
         "PO-20260314-0005"},
        {"the prefix in any case, as LIKE reads it", {"po-20260314-0011", "PUR-20260314-0001"}, "PO-20260314-0012"},
        {"mixed case, newest by id", {"Po-20260314-0002", "pO-20260314-0001", "PUR-20260314-0001"},
         "PO-20260314-0002"},
        {"a later day's row behind", {"PO-20260314-0003", "PO-20260315-0001"}, "PO-20260314-0004"},
        {"only other days", {"PO-20260313-0003", "PO-20260315-0001"}, "PO-20260314-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases insert the same number, which the UNIQUE column would refuse if the
        // earlier rows stayed.
        conn().exec("DELETE FROM docs");
        for (const auto& r : c.rows) add(r);
        EXPECT_EQ(next(), c.next);
    }
    // The last case's rows are still in the table, but none of them has this prefix.
    EXPECT_EQ(next("PUR"), "PUR-20260314-0001");
}

TEST_F(DocumentNumbersTest, FailedLookupStartsAtOne) {
    ScopedTz tz("UTC0");
    EXPECT_EQ(documents::next_document_number_at(conn(), "no_such_table", "number", "DN", kMoment),
              "DN-20260314-0001");
}

// The day turns at local midnight: 18:30 UTC is already the next day in a
// zone 5:30 ahead, and still the previous one 12 hours behind 12:00 UTC.
TEST_F(DocumentNumbersTest, TheDayIsTheLocalDay) {
    // The suffixes tell which day was looked up: 0004 follows the 14th, 0009 the 15th, and 0001
    // means a day without rows.
    add("CN-20260314-0003");
    add("CN-20260315-0008");
    const std::time_t evening = kMoment + 6 * 3600 + 30 * 60;  // 18:30 UTC
    struct Case {
        const char* tz;
        std::time_t at;
        std::string next;
    };
    // In a POSIX zone string the sign is reversed, so -5:30 lies ahead of UTC: 18:30 becomes 00:00
    // on the 15th. With 12, noon UTC is midnight of the 14th, and one second less is still the
    // 13th.
    const std::vector<Case> cases = {
        {"UTC0", evening, "CN-20260314-0004"},
        {"<+0530>-5:30", evening, "CN-20260315-0009"},
        {"<+0530>-5:30", evening - 1, "CN-20260314-0004"},  // 23:59:59 local
        {"<-12>12", kMoment, "CN-20260314-0004"},
        {"<-12>12", kMoment - 1, "CN-20260313-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.at));
        // Set before the call in each round, since the zone decides which day the number is looked
        // up for.
        ScopedTz tz(c.tz);
        EXPECT_EQ(documents::next_document_number_at(conn(), "docs", "number", "CN", c.at), c.next);
    }
}

}  // namespace
}  // namespace corvello::testing
