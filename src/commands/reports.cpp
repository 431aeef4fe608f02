// The report figures: the day's summary, sales by period and the best
// sellers of a range. Read-only. Every sale counts except a cancelled one;
// returns are not subtracted. A sale belongs to the local day, week and
// month of its created_at (stored UTC).
#include "commands/local_days.hpp"
#include "dispatch/registry.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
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
FIELDS(TopProduct, name, QUANTITY(quantity), revenue)

// A sale paid by 'other' counts in the totals but in none of the three
// payment sums.
const std::string kDailySummarySql =
    "SELECT COUNT(*), COALESCE(SUM(total),0), COALESCE(AVG(total),0), COALESCE(SUM(tax_amount),0), "
    "COALESCE(SUM(discount_amount),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'cash' THEN total ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'card' THEN total ELSE 0 END),0), "
    "COALESCE(SUM(CASE WHEN payment_method = 'upi' THEN total ELSE 0 END),0) "
    "FROM sales WHERE " + local_days::day_clause("created_at", 1) + " AND status != 'cancelled'";

// The day's figures have no failure result: whatever goes wrong, the
// dashboard gets a summary of zeros.
DailySummary reports_daily_summary(DbState& state, const std::string& date) {
    auto db = db::lock(state);
    try {
        return db::query_one<DailySummary>(db.conn(), kDailySummarySql, date)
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

struct PeriodTotals {
    std::int64_t count = 0;
    double sum = 0;
};

// Totals per period of the counted sales in a range. A statement that cannot
// be prepared or bound fails the call with the engine's text; a sale whose
// period cannot be formatted (an unreadable created_at) is left out.
//
// The plain form, GROUP BY over strftime(), sorts every sale of the range
// before it adds anything up: over a year of trading that sort costs as much
// as the rest together. Here the engine only scans the range by its index and
// labels each sale, and the totals are added up as the rows stream past; the
// labels, counts, sums and averages are those of the grouped statement, in
// the same ascending order of the label.
std::vector<SalesReportRow> reports_sales(DbState& state, const std::string& from, const std::string& to,
                                          const std::optional<std::string>& group_by) {
    auto db = db::lock(state);
    auto& conn = db.conn();
    const std::string sql = "SELECT " + local_days::period_of(period_format(group_by), "created_at") +
                            ", total FROM sales WHERE " + local_days::from_clause("created_at", 1) + " AND " +
                            local_days::to_clause("created_at", 2) + " AND status != 'cancelled'";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(conn.handle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        throw db::DbError(sqlite3_errcode(conn.handle()), conn.error_message());
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (sqlite3_bind_text(raw, 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC) != SQLITE_OK ||
        sqlite3_bind_text(raw, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC) != SQLITE_OK)
        throw db::DbError(sqlite3_errcode(conn.handle()), conn.error_message());

    std::map<std::string, PeriodTotals, std::less<>> periods;
    std::string label;  // of the rows now streaming past: one day's sales come together
    PeriodTotals* current = nullptr;
    // An engine failure while stepping ends the scan with what was added up so far.
    while (sqlite3_step(raw) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT) continue;
        const std::string_view period(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                                      static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        if (!current || period != label) {
            label.assign(period);
            current = &periods[label];
        }
        current->count += 1;
        // As SUM and AVG read it: an integer as its value, a text as its leading number.
        current->sum += sqlite3_column_double(raw, 1);
    }

    std::vector<SalesReportRow> rows;
    rows.reserve(periods.size());
    for (const auto& [period, totals] : periods)
        rows.push_back({period, totals.count, totals.sum, totals.sum / static_cast<double>(totals.count)});
    return rows;
}

// Grouped by product id: a product renamed within the range is one row,
// under the name stored on one of its lines. A negative limit lists every
// product (SQLite's LIMIT).
std::vector<TopProduct> reports_top_products(DbState& state, const std::string& from, const std::string& to,
                                             const std::optional<std::int64_t>& limit) {
    auto db = db::lock(state);
    static const std::string sql =
        "SELECT si.product_name, SUM(si.quantity), SUM(si.line_total) FROM sale_items si "
        "JOIN sales s ON si.sale_id = s.id WHERE " +
        local_days::from_clause("s.created_at", 1) + " AND " + local_days::to_clause("s.created_at", 2) +
        " AND s.status != 'cancelled' GROUP BY si.product_id ORDER BY SUM(si.line_total) DESC LIMIT ?3";
    return db::query_list<TopProduct>(db.conn(), sql, from, to, limit.value_or(10));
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
