// Days people pick and read are local days, while times stay stored as UTC
// text: a sale near local midnight belongs to its local day in every filter,
// report row and summary, in a zone ahead of UTC and one behind it.
#include "support.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace corvello::testing {
namespace {

struct Zone {
    const char* name;
    // A stored UTC time whose local day is not its UTC day; that local day
    // is a Monday that starts a week, or the Sunday that ends one.
    const char* stored;
    const char* local_day;
    const char* utc_day;
    // A stored UTC time on the other side of a local month's end.
    const char* month_stored;
    // The local weeks and months of the two sales.
    std::vector<std::string> weeks;
    std::vector<std::string> months;
};

const Zone kZones[] = {
    // 20:00 UTC on Sunday 1 March is 01:30 on Monday 2 March in India, and
    // 19:00 UTC on 31 March is 00:30 on 1 April.
    {"Asia/Kolkata", "2026-03-01 20:00:00", "2026-03-02", "2026-03-01", "2026-03-31 19:00:00",
     {"2026-W09", "2026-W13"}, {"2026-03", "2026-04"}},
    // 03:00 UTC on Monday 2 March is 22:00 on Sunday 1 March in New York, and
    // 02:00 UTC on 1 April is 22:00 on 31 March.
    {"America/New_York", "2026-03-02 03:00:00", "2026-03-01", "2026-03-02", "2026-04-01 02:00:00",
     {"2026-W08", "2026-W13"}, {"2026-03"}},
};

void PrintTo(const Zone& zone, std::ostream* os) { *os << zone.name; }

class LocalDaysTest : public DbTest, public ::testing::WithParamInterface<Zone> {
protected:
    void SetUp() override {
        DbTest::SetUp();
        user = sign_in_as("manager");
        conn().execute("INSERT INTO products (name, price) VALUES ('Tea', 10)");
        product = conn().last_insert_rowid();
    }

    // A sale of one line, with its stock-log row, at a stored UTC time.
    std::int64_t sale(const std::string& created_at, double total) {
        conn().execute(
            "INSERT INTO sales (invoice_number, user_id, subtotal, total, payment_method, created_at) "
            "VALUES (?1, ?2, ?3, ?3, 'cash', ?4)",
            "INV-" + std::to_string(++invoices), user, total, created_at);
        const auto id = conn().last_insert_rowid();
        conn().execute(
            "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, line_total) "
            "VALUES (?1, ?2, 'Tea', 1, ?3, ?3)",
            id, product, total);
        conn().execute(
            "INSERT INTO inventory_movements (product_id, type, quantity_change, user_id, created_at) "
            "VALUES (?1, 'sale', -1, ?2, ?3)",
            product, user, created_at);
        return id;
    }

    std::vector<std::int64_t> ids(std::string_view command, const Json& args) {
        std::vector<std::int64_t> out;
        for (const auto& row : ok(command, args)) out.push_back(row.at("id").get<std::int64_t>());
        return out;
    }
    std::vector<std::string> periods(const std::string& from, const std::string& to, const char* group_by) {
        std::vector<std::string> out;
        for (const auto& row : ok("reports_sales", {{"from", from}, {"to", to}, {"groupBy", group_by}}))
            out.push_back(row.at("period").get<std::string>());
        return out;
    }
    static Json day(const std::string& d) { return {{"from", d}, {"to", d}}; }

    std::int64_t user = 0;
    std::int64_t product = 0;
    int invoices = 0;
};

TEST_P(LocalDaysTest, ASaleBelongsToItsLocalDayInEveryFilter) {
    const Zone& z = GetParam();
    ScopedTz zone(z.name);
    const auto id = sale(z.stored, 50);
    const std::vector<std::int64_t> just_it{id};
    const std::vector<std::int64_t> none;

    EXPECT_EQ(ids("sales_get_all", day(z.local_day)), just_it);
    EXPECT_EQ(ids("sales_get_all", day(z.utc_day)), none);
    // A range that ends on the local day, or starts on it, holds it too.
    EXPECT_EQ(ids("sales_get_all", {{"from", "2026-02-01"}, {"to", z.local_day}}), just_it);
    EXPECT_EQ(ids("sales_get_all", {{"from", z.local_day}, {"to", "2026-05-01"}}), just_it);

    Json summary = ok("reports_daily_summary", {{"date", z.local_day}});
    EXPECT_EQ(summary.at("total_orders"), 1);
    EXPECT_DOUBLE_EQ(summary.at("total_sales").get<double>(), 50);
    EXPECT_EQ(ok("reports_daily_summary", {{"date", z.utc_day}}).at("total_orders"), 0);

    EXPECT_EQ(periods(z.local_day, z.local_day, "day"), std::vector<std::string>{z.local_day});
    EXPECT_EQ(periods(z.utc_day, z.utc_day, "day"), std::vector<std::string>{});
    EXPECT_EQ(ok("reports_top_products", day(z.local_day)).size(), 1u);
    EXPECT_EQ(ok("reports_top_products", day(z.utc_day)).size(), 0u);

    // The export finds it by its local day and hands the stored UTC text on.
    Json exported = ok("sales_export_data", day(z.local_day));
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].at("date"), z.stored);
    EXPECT_EQ(ok("sales_export_data", day(z.utc_day)).size(), 0u);

    EXPECT_EQ(ok("inventory_get_movements", day(z.local_day)).size(), 1u);
    EXPECT_EQ(ok("inventory_get_movements", day(z.utc_day)).size(), 0u);
}

TEST_P(LocalDaysTest, WeeksAndMonthsGroupByTheLocalCalendar) {
    const Zone& z = GetParam();
    ScopedTz zone(z.name);
    sale(z.stored, 10);
    sale(z.month_stored, 20);
    EXPECT_EQ(periods("2026-02-15", "2026-04-15", "week"), z.weeks);
    EXPECT_EQ(periods("2026-02-15", "2026-04-15", "month"), z.months);
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalDaysTest, ::testing::ValuesIn(kZones), [](const auto& info) {
    std::string name = info.param.name;
    return name.substr(name.find('/') + 1);
});

}  // namespace
}  // namespace corvello::testing
