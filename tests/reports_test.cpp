// The report figures against a small hand-built set of sales.
#include "support.hpp"

#include <string>
#include <vector>

namespace corvello::testing {
namespace {

// Inserts sales, products and sale lines straight into the tables, runs the report commands on
// them and compares the replies with totals worked out by hand. SetUp signs in first, because each
// inserted sale carries that user's id. A line needs the ids that sale() and product() return, so
// those rows come first. periods() turns the JSON rows of the sales report into records that
// compare as whole lists, and SalesByPeriodTest builds on this fixture with one shared set of
// sales around New Year.
class ReportsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        user = sign_in_as("manager");
    }

    // The braces in the tests fill these members by position, so their order matters: time, total,
    // method, status, tax, discount. What a test leaves out falls back to a completed cash sale.
    struct SaleIn {
        std::string created_at;
        double total = 0;
        std::string payment_method = "cash";
        std::string status = "completed";
        double tax = 0;
        double discount = 0;
    };
    // The total is also stored as the subtotal, so tax and discount need not add up to it. The
    // time goes in as the given text, which lets tests store times that cannot be read.
    std::int64_t sale(const SaleIn& s) {
        conn().execute(
            "INSERT INTO sales (invoice_number, user_id, subtotal, tax_amount, discount_amount, total, payment_method, "
            "status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            "INV-" + std::to_string(++invoices), user, s.total, s.tax, s.discount, s.total, s.payment_method, s.status,
            s.created_at);
        return conn().last_insert_rowid();
    }
    std::int64_t product(const std::string& name) {
        conn().execute("INSERT INTO products (name, price) VALUES (?1, 10)", name);
        return conn().last_insert_rowid();
    }
    // The unit price is worked back from the line total, so 1.5 units for 150 store a price of
    // 100; quantity must not be zero. The sale's own total is left as it was.
    void line(std::int64_t sale_id, std::int64_t product_id, const std::string& name, double quantity,
              double line_total) {
        conn().execute(
            "INSERT INTO sale_items (sale_id, product_id, product_name, quantity, unit_price, line_total) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            sale_id, product_id, name, quantity, line_total / quantity, line_total);
    }

    // period, order_count, total_sales, average_order of each row.
    struct Period {
        std::string period;
        std::int64_t orders;
        double total;
        double average;
        // Doubles are compared exactly, which holds here because the totals and averages used are
        // whole numbers or binary fractions.
        bool operator==(const Period&) const = default;
    };
    std::vector<Period> periods(const Json& args) {
        std::vector<Period> out;
        for (const auto& row : ok("reports_sales", args))
            out.push_back({row.at("period").get<std::string>(), row.at("order_count").get<std::int64_t>(),
                           row.at("total_sales").get<double>(), row.at("average_order").get<double>()});
        return out;
    }

    std::int64_t user = 0;
    // Starts at zero for each test, since the framework builds a new fixture object, and gives the
    // sales of one test different invoice numbers.
    int invoices = 0;
};

TEST_F(ReportsTest, DailySummaryCountsEveryStatusButCancelledAndOtherInNoMethod) {
    // The four sales that count give 100 + 50 + 30 + 20 = 200, tax 20, discount 6 and an average
    // of 50. Cash, card and UPI add up to only 180, because the 20 paid by "other" belongs to none
    // of them. The first and last seconds of the day are both inside.
    sale({"2026-12-14 00:00:00", 100, "cash", "completed", 10, 5});
    sale({"2026-12-14 10:00:00", 50, "card", "pending", 5, 0});
    sale({"2026-12-14 12:30:00", 30, "upi", "held", 3, 1});
    sale({"2026-12-14 23:59:59", 20, "other", "completed", 2, 0});
    sale({"2026-12-14 13:00:00", 1000, "cash", "cancelled", 100, 0});
    sale({"2026-12-13 23:59:59", 7, "cash"});
    sale({"2026-12-15 00:00:00", 9, "card"});

    Reply r = call("reports_daily_summary", Json{{"date", "2026-12-14"}});
    ASSERT_TRUE(r.ok) << r.text;
    // Comparing the raw text also fixes the key order and the form of the numbers, such as 200.0
    // rather than 200.
    EXPECT_EQ(r.text,
              R"({"total_orders":4,"total_sales":200.0,"average_order":50.0,"total_tax":20.0,)"
              R"("total_discount":6.0,"cash_sales":100.0,"card_sales":50.0,"upi_sales":30.0})");
}

TEST_F(ReportsTest, DailySummaryOfAnEmptyDayIsZerosNotNull) {
    sale({"2026-12-14 10:00:00", 100});
    sale({"2026-12-15 10:00:00", 100, "cash", "cancelled"});
    // The first date has only a cancelled sale, the second has none and the third is no date. A
    // SQL SUM over no rows is NULL, so zeros here show that it was replaced.
    for (const char* date : {"2026-12-15", "2026-12-16", "not a date"}) {
        SCOPED_TRACE(date);
        Reply r = call("reports_daily_summary", Json{{"date", date}});
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(r.text,
                  R"({"total_orders":0,"total_sales":0.0,"average_order":0.0,"total_tax":0.0,)"
                  R"("total_discount":0.0,"cash_sales":0.0,"card_sales":0.0,"upi_sales":0.0})");
    }
}

// Around New Year 2026 (a Thursday): Monday 29 December is in 2025's last
// week, 1 to 4 January are week 00 of 2026, its first Monday starts week 01.
class SalesByPeriodTest : public ReportsTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because sale() stores the user id it sets.
        ReportsTest::SetUp();
        // The totals differ so that a sale in the wrong group shows in the figures. For the range
        // 2025-12-28 to 2026-02-01, the 90 lies one second too early and the 80 begins just as the
        // range ends.
        sale({"2025-12-28 10:00:00", 10});
        sale({"2025-12-29 09:00:00", 20, "card"});
        sale({"2025-12-31 23:59:59", 30, "upi", "held"});
        sale({"2026-01-01 00:00:00", 40, "other", "pending"});
        sale({"2026-01-04 18:00:00", 50});
        sale({"2026-01-05 08:00:00", 60});
        sale({"2026-01-05 09:00:00", 999, "cash", "cancelled"});
        sale({"2026-02-01 23:59:59", 70});
        sale({"2026-02-02 00:00:00", 80});
        sale({"2025-12-27 23:59:59", 90});
    }
};

TEST_F(SalesByPeriodTest, GroupsByDayWeekOrMonth) {
    const std::vector<Period> by_day = {
        {"2025-12-28", 1, 10, 10}, {"2025-12-29", 1, 20, 20}, {"2025-12-31", 1, 30, 30}, {"2026-01-01", 1, 40, 40},
        {"2026-01-04", 1, 50, 50}, {"2026-01-05", 1, 60, 60}, {"2026-02-01", 1, 70, 70},
    };
    // Sunday 28 December still belongs to week 51. Week 52 holds 20 + 30 = 50 with an average of
    // 25, and week 00 holds 40 + 50 = 90 with an average of 45. Weeks 02 and 03 have no sales and
    // so no row.
    const std::vector<Period> by_week = {
        {"2025-W51", 1, 10, 10}, {"2025-W52", 2, 50, 25}, {"2026-W00", 2, 90, 45},
        {"2026-W01", 1, 60, 60}, {"2026-W04", 1, 70, 70},
    };
    const std::vector<Period> by_month = {{"2025-12", 3, 60, 20}, {"2026-01", 3, 150, 50}, {"2026-02", 1, 70, 70}};

    struct Case {
        const char* what;
        Json group_by;  // a discarded value leaves the key out
        // A reference, so the three expected lists must be declared before the cases and outlive
        // them.
        const std::vector<Period>& expected;
    };
    // Null, an empty text and "WEEK" in capitals all fall back to days; the names are matched by
    // exact case.
    const std::vector<Case> cases = {
        {"absent", Json::value_t::discarded, by_day}, {"null", nullptr, by_day},   {"day", "day", by_day},
        {"empty", "", by_day},                        {"capitals", "WEEK", by_day}, {"week", "week", by_week},
        {"month", "month", by_month},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json args = {{"from", "2025-12-28"}, {"to", "2026-02-01"}};
        if (!c.group_by.is_discarded()) args["groupBy"] = c.group_by;
        EXPECT_EQ(periods(args), c.expected);
    }
}

TEST_F(SalesByPeriodTest, OneDayRangeAndUnreadableTimes) {
    // The same date at both ends covers that whole day. The cancelled 999 of that morning stays
    // out, which leaves 60.
    EXPECT_EQ(periods({{"from", "2026-01-05"}, {"to", "2026-01-05"}}), (std::vector<Period>{{"2026-01-05", 1, 60, 60}}));
    EXPECT_EQ(periods({{"from", "2026-01-02"}, {"to", "2026-01-03"}}), std::vector<Period>{});

    // A time strftime cannot read falls inside the range as text but has no
    // period: it is left out and the list goes on.
    sale({"2026-01-05 bad", 5});
    // As text, "2026-01-05 bad" sorts between the two bounds, yet week 01 stays at 60 and does not
    // become 65.
    EXPECT_EQ(periods({{"from", "2026-01-04"}, {"to", "2026-01-05"}, {"groupBy", "week"}}),
              (std::vector<Period>{{"2026-W00", 1, 50, 50}, {"2026-W01", 1, 60, 60}}));
}

// The report adds up the rows as the scan streams them instead of grouping
// in the statement: whatever the stored times look like, and in a zone away
// from UTC, it must answer what the grouped statement answers.
TEST_F(SalesByPeriodTest, AnswersWhatTheGroupedStatementAnswers) {
    // Kolkata is 5:30 ahead of UTC, so the sale stored at 2025-12-31 23:59:59 belongs to 1 January
    // local time. Grouping by the stored date alone would put it in the wrong day, week, month and
    // year.
    ScopedTz zone("Asia/Kolkata");
    // No result is written down for these times; the report only has to agree with the statement
    // below. The amount 7.25 is exact in binary, so the order in which rows are added cannot
    // change a sum.
    for (const char* odd : {"2026-01-05T10:00:00", "2026-01-06 01:00:00+05:30", "2026-01-06 23:59:59.999",
                            "2026-01-07", "2026-01-08 24:00:00", "2026-02-30 10:00:00", "2026-01-0x"})
        sale({odd, 7.25});
    for (const char* group_by : {"day", "week", "month"}) {
        SCOPED_TRACE(group_by);
        const std::string format = std::string(group_by) == "week"    ? "%Y-W%W"
                                   : std::string(group_by) == "month" ? "%Y-%m"
                                                                      : "%Y-%m-%d";
        // The bounds are local midnights turned into UTC: 2025-12-01 becomes 2025-11-30 18:30:00.
        // The extra day is added before the conversion, so the last local day is covered in full.
        auto st = conn().prepare("SELECT strftime('" + format +
                                 "', created_at, 'localtime') as period, COUNT(*), SUM(total), AVG(total) "
                                 "FROM sales WHERE created_at >= datetime(?1, 'utc') "
                                 "AND created_at < datetime(?2, '+1 day', 'utc') AND status != 'cancelled' "
                                 "GROUP BY period ORDER BY period");
        st.bind_all("2025-12-01", "2026-03-01");
        // Unreadable times form a group whose period is NULL; it is skipped here because the
        // report leaves those sales out.
        std::vector<Period> grouped;
        while (st.step())
            if (!st.is_null(0))
                grouped.push_back({st.get<std::string>(0), st.get<std::int64_t>(1), st.get<double>(2),
                                   st.get<double>(3)});
        // Grouping by month already gives December, January and February, so fewer than three rows
        // would mean the reference itself is broken and the comparison proves little.
        ASSERT_GE(grouped.size(), 3u);
        EXPECT_EQ(periods({{"from", "2025-12-01"}, {"to", "2026-03-01"}, {"groupBy", group_by}}), grouped);
    }
}

TEST_F(ReportsTest, TopProductsRankByRevenueGroupedByProductId) {
    const auto tea = product("Tea");
    const auto rice = product("Rice");
    const auto salt = product("Salt");
    const auto oil = product("Oil");

    // The sale totals are zero on purpose: the revenue expected below can only come from the line
    // totals.
    const auto a = sale({"2026-12-01 10:00:00", 0});
    line(a, tea, "Tea", 2, 200);
    line(a, rice, "Rice", 1, 150);
    const auto b = sale({"2026-12-10 10:00:00", 0, "card", "held"});
    line(b, tea, "Tea 250g", 1.5, 150);  // renamed since: still one product
    line(b, salt, "Salt", 4, 40);
    // Counted by mistake, these lines would lift Oil to the top with 5000 and more, and Salt from
    // 40 to 140.
    const auto cancelled = sale({"2026-12-11 10:00:00", 0, "cash", "cancelled"});
    line(cancelled, oil, "Oil", 10, 5000);
    line(cancelled, salt, "Salt", 10, 100);
    const auto before = sale({"2026-11-30 23:59:59", 0});
    line(before, oil, "Oil", 1, 900);
    const auto last_second = sale({"2026-12-31 23:59:59", 0});
    line(last_second, oil, "Oil", 1, 90);

    Json rows = ok("reports_top_products", {{"from", "2026-12-01"}, {"to", "2026-12-31"}});
    ASSERT_EQ(rows.size(), 4u) << rows.dump();
    // Two names were stored for one product id and the report may show either. The figures are
    // fixed: 2 + 1.5 units and 200 + 150 in revenue.
    EXPECT_TRUE(rows[0].at("name") == "Tea" || rows[0].at("name") == "Tea 250g") << rows[0];
    EXPECT_EQ(rows[0].at("quantity"), 3.5);
    EXPECT_EQ(rows[0].at("revenue"), 350.0);
    EXPECT_EQ(rows[1], (Json{{"name", "Rice"}, {"quantity", 1.0}, {"revenue", 150.0}}));
    EXPECT_EQ(rows[2], (Json{{"name", "Oil"}, {"quantity", 1.0}, {"revenue", 90.0}}));
    EXPECT_EQ(rows[3], (Json{{"name", "Salt"}, {"quantity", 4.0}, {"revenue", 40.0}}));
}

TEST_F(ReportsTest, TopProductsLimit) {
    const auto s = sale({"2026-12-05 10:00:00", 0});
    // Product number i earns i, so the ranking is known: P25 comes first and the last of n rows
    // has revenue 26 - n, which is 16 for ten rows and 1 for all 25.
    for (int i = 1; i <= 25; ++i) line(s, product("P" + std::to_string(i)), "P" + std::to_string(i), 1, i);

    struct Case {
        const char* what;
        Json limit;
        std::size_t rows;
    };
    for (const auto& c : std::vector<Case>{{"absent", Json::value_t::discarded, 10},
                                           {"null", nullptr, 10},
                                           {"twenty", 20, 20},
                                           {"negative lists all", -1, 25}}) {
        SCOPED_TRACE(c.what);
        Json args = {{"from", "2026-12-05"}, {"to", "2026-12-05"}};
        if (!c.limit.is_discarded()) args["limit"] = c.limit;
        Json rows = ok("reports_top_products", args);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0].at("name"), "P25");
        EXPECT_EQ(rows.back().at("revenue"), static_cast<double>(26 - c.rows));
    }
    EXPECT_NE(err("reports_top_products", {{"from", "2026-12-05"}, {"to", "2026-12-05"}, {"limit", 2.5}}), "");
}

TEST_F(ReportsTest, ArgumentsAndAccess) {
    EXPECT_NE(err("reports_sales", {{"from", "2026-12-01"}}).find("to"), std::string::npos);
    EXPECT_NE(err("reports_top_products", {{"to", "2026-12-01"}}).find("from"), std::string::npos);
    EXPECT_NE(err("reports_daily_summary", {{"date", 20261201}}).find("date"), std::string::npos);

    // The dashboard shows these to every role.
    sale({"2026-12-01 10:00:00", 10});
    sign_in_as("cashier");
    // The sale was stored under the manager's id and the cashier still sees it, so the figures are
    // not limited to the caller's own sales.
    EXPECT_EQ(ok("reports_daily_summary", {{"date", "2026-12-01"}}).at("total_orders"), 1);
    EXPECT_EQ(ok("reports_sales", {{"from", "2026-12-01"}, {"to", "2026-12-01"}}).size(), 1u);
    // The sale has no lines, so there is no product to rank.
    EXPECT_EQ(ok("reports_top_products", {{"from", "2026-12-01"}, {"to", "2026-12-01"}}).size(), 0u);
    sign_out();
    EXPECT_EQ(err("reports_daily_summary", {{"date", "2026-12-01"}}), "Not signed in");
}

// Every read of the dashboard, as the page sends it: the first page after
// sign-in must not be refused for any role.
TEST_F(ReportsTest, DashboardReadsAreOpenToEveryRole) {
    const std::vector<std::pair<const char*, Json>> reads = {
        {"reports_daily_summary", {{"date", "2026-12-01"}}},
        {"inventory_get_low_stock", Json::object()},
        {"customers_get_all", {{"search", nullptr}}},
        {"sales_returns_get_all", Json::object()},
        {"purchase_returns_get_all", Json::object()},
        {"amc_get_all", {{"filters", {{"status", "active"}}}}},
        {"parties_get_all", {{"search", nullptr}, {"partyType", nullptr}}},
        {"reports_sales", {{"from", "2026-11-01"}, {"to", "2026-12-01"}, {"groupBy", "day"}}},
        {"reports_top_products", {{"from", "2026-11-01"}, {"to", "2026-12-01"}, {"limit", 5}}},
        {"products_get_all", {{"filters", nullptr}}},
    };
    for (const char* role : {"admin", "manager", "cashier"}) {
        sign_in_as(role);
        for (const auto& [command, args] : reads) {
            SCOPED_TRACE(std::string(role) + " " + command);
            Reply r = call(command, args);
            EXPECT_TRUE(r.ok) << r.text;
        }
    }
}

// With the statement unable to run, the summary is zeros while the two
// lists fail with the engine's text rather than look like an empty period.
TEST_F(ReportsTest, EngineFailures) {
    // The rows survive under the new name, but a statement that reads from sales can no longer be
    // prepared.
    conn().exec("ALTER TABLE sales RENAME TO sales_moved");
    EXPECT_EQ(ok("reports_daily_summary", {{"date", "2026-12-01"}}).at("total_orders"), 0);
    EXPECT_EQ(err("reports_sales", {{"from", "2026-12-01"}, {"to", "2026-12-01"}}), "no such table: sales");
    EXPECT_EQ(err("reports_top_products", {{"from", "2026-12-01"}, {"to", "2026-12-01"}}), "no such table: sales");
}

}  // namespace
}  // namespace corvello::testing
