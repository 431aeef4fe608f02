// The report figures: the day's summary, sales by period and the best
// sellers of a range. Read-only. Every sale counts except a cancelled one;
// returns are not subtracted. Dates are compared as text with the stored UTC
// times, so a sale belongs to the UTC day of its created_at.
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct DailySummary {
    std::int64_t total_orders = 0;
    double total_sales = 0;
    double average_order = 0;
    double total_tax = 0;
    double total_discount = 0;
    double cash_sales = 0;
    double card_sales = 0;
    double upi_sales = 0;
};
FIELDS(DailySummary, total_orders, total_sales, average_order, total_tax, total_discount, cash_sales, card_sales,
       upi_sales)

struct SalesReportRow {
    std::string period;
    std::int64_t order_count = 0;
    double total_sales = 0;
    double average_order = 0;
};
FIELDS(SalesReportRow, period, order_count, total_sales, average_order)

struct TopProduct {
    std::string name;
    double quantity = 0;
    double revenue = 0;
};
FIELDS(TopProduct, name, quantity, revenue)

// A sale paid by 'other' counts in the totals but in none of the three
// payment sums.
constexpr const char* kDailySummarySql =
    "SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(AVG(total),0), COALESCE(SUM(tax_amount),0), "
    "COALESCE(SUM(discount_amount),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'cash' THEN total ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'card' THEN total ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'upi' THEN total ELSE 0 END),0) "
    "FROM sales WHERE created_at BETWEEN ?1 AND ?2 AND status != 'cancelled'";

// The day's figures have no failure result: whatever goes wrong, the
// dashboard gets a summary of zeros.
DailySummary reports_daily_summary(DbState& state, const std::string& date) {
    auto db = db::lock(state);
    try {
        return db::query_one<DailySummary>(db.conn(), kDailySummarySql, date + " 00:00:00", date + " 23:59:59")
            .value_or(DailySummary{});
    } catch (const db::DbError&) {
        return {};
    }
}

// The label of a period; only these three fixed texts ever reach the
// statement. The comparison is exact, so "Week" groups by day.
const char* period_format(const std::optional<std::string>& group_by) {
    if (group_by == "week") return "%Y-W%W";
    if (group_by == "month") return "%Y-%m";
    return "%Y-%m-%d";
}

// A statement that cannot be prepared fails the call with the engine's
// text; a row whose period cannot be formatted (an unreadable created_at)
// is left out.
std::vector<SalesReportRow> reports_sales(DbState& state, const std::string& from, const std::string& to,
                                          const std::optional<std::string>& group_by) {
    auto db = db::lock(state);
    const std::string sql = fmt::format(
        "SELECT strftime('{}', created_at) as period, COUNT(*), SUM(total), AVG(total) FROM sales "
        "WHERE created_at >= ?1 AND created_at <= ?2 AND status != 'cancelled' GROUP BY period ORDER BY period",
        period_format(group_by));
    return db::query_list<SalesReportRow>(db.conn(), sql, from, to + " 23:59:59");
}

// Grouped by product id: a product renamed within the range is one row,
// under the name stored on one of its lines. A negative limit lists every
// product (SQLite's LIMIT).
std::vector<TopProduct> reports_top_products(DbState& state, const std::string& from, const std::string& to,
                                             const std::optional<std::int64_t>& limit) {
    auto db = db::lock(state);
    return db::query_list<TopProduct>(
        db.conn(),
        "SELECT si.product_name, SUM(si.quantity), SUM(si.line_total) FROM sale_items si "
        "JOIN sales s ON si.sale_id = s.id "
        "WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.status != 'cancelled' "
        "GROUP BY si.product_id ORDER BY SUM(si.line_total) DESC LIMIT ?3",
        from, to + " 23:59:59", limit.value_or(10));
}

}  // namespace

// The dashboard (every role) and the reports page (admin, manager) both
// read these.
void register_reports(Registry& r) {
    r.add("reports_daily_summary", Access::signed_in, reports_daily_summary, "date");
    r.add("reports_sales", Access::signed_in, reports_sales, "from", "to", "groupBy");
    r.add("reports_top_products", Access::signed_in, reports_top_products, "from", "to", "limit");
}

}  // namespace corvello::commands
