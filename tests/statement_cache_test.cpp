// The connection's statement cache: a text is prepared once and handed out
// again only when idle, reset and unbound, whatever ended its last use.
#include "sales_support.hpp"

#include <stdexcept>

namespace corvello::testing {
namespace {

using db::Connection;

// Watches the connection's statement cache through raw statement handles and the count of prepared
// statements. A statement object holds its handle while it lives and gives it back when its scope
// ends, which is why the tests use inner blocks and thrown exceptions. Later tests cover
// transactions, registered functions, the size limit and whole commands run on a warm cache.
class StatementCacheTest : public DbTest {};

TEST_F(StatementCacheTest, SameTextInUseTwiceGetsTwoStatementsThenBothAreReused) {
    auto& c = conn();
    const char* rows = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT i FROM n";
    // Counts are compared with this starting value, as earlier work on the connection may have
    // prepared statements.
    const auto before = c.prepared_count();
    sqlite3_stmt* outer_handle = nullptr;
    sqlite3_stmt* inner_handle = nullptr;
    {
        auto outer = c.prepare(rows);
        outer_handle = outer.handle();
        ASSERT_TRUE(outer.step());
        auto inner = c.prepare(rows);
        inner_handle = inner.handle();
        EXPECT_NE(outer_handle, inner_handle);
        // Each reads its own rows.
        std::vector<std::int64_t> seen;
        while (inner.step()) seen.push_back(inner.get<std::int64_t>(0));
        EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
        // Running the inner statement to its end has not moved the outer one, which goes on to its
        // second row.
        ASSERT_TRUE(outer.step());
        EXPECT_EQ(outer.get<std::int64_t>(0), 2);
    }
    EXPECT_EQ(c.prepared_count(), before + 2);
    {
        // Neither statement is stepped here, yet they get different handles: being alive is what
        // marks one as in use.
        auto a = c.prepare(rows);
        auto b = c.prepare(rows);
        EXPECT_TRUE((a.handle() == outer_handle && b.handle() == inner_handle) ||
                    (a.handle() == inner_handle && b.handle() == outer_handle));
    }
    EXPECT_EQ(c.prepared_count(), before + 2);
}

TEST_F(StatementCacheTest, StatementLeftByAnExceptionComesBackResetAndUnbound) {
    auto& c = conn();
    const char* sql = "SELECT ?1 UNION ALL SELECT 'second'";
    sqlite3_stmt* handle = nullptr;
    try {
        auto st = c.prepare(sql);
        handle = st.handle();
        st.bind(1, "first");
        ASSERT_TRUE(st.step());
        throw std::runtime_error("left mid-read");
    } catch (const std::runtime_error&) {
    }
    // The exception destroyed the statement with its second row unread, so the reset has to happen
    // on that path too.
    auto again = c.prepare(sql);
    ASSERT_EQ(again.handle(), handle);
    EXPECT_EQ(sqlite3_stmt_busy(handle), 0);
    ASSERT_TRUE(again.step());
    // In SQLite a reset keeps the bound values, so they need clearing separately. An unbound
    // parameter reads as NULL.
    EXPECT_TRUE(again.is_null(0));  // the earlier binding is gone
}

TEST_F(StatementCacheTest, TransactionCommitsWithAReadLeftOpenEarlier) {
    auto& c = conn();
    try {
        // No commit is reached: unwinding ends the read first, then the transaction, whose insert
        // must be undone.
        db::Transaction tx(c);
        auto read = c.prepare("SELECT key FROM settings");
        ASSERT_TRUE(read.step());
        c.execute("INSERT INTO categories (name) VALUES ('rolled back')");
        throw std::runtime_error("abandoned");
    } catch (const std::runtime_error&) {
    }
    {
        db::Transaction tx(c);
        auto read = c.prepare("SELECT key FROM settings");
        ASSERT_TRUE(read.step());
        c.execute("INSERT INTO categories (name) VALUES ('kept')");
        // The read is still open at this commit, with only its first row fetched.
        tx.commit();
    }
    std::vector<std::string> names;
    auto st = c.prepare("SELECT name FROM categories ORDER BY id");
    while (st.step()) names.push_back(st.get<std::string>(0));
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

void answer_seven(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 7); }

// Registering a function again would expire every cached statement, which
// would then be parsed anew on its next step.
TEST_F(StatementCacheTest, FunctionIsRegisteredOnceAndCachedStatementsStayValid) {
    auto& c = conn();
    ASSERT_TRUE(c.create_function("answer_seven", 0, SQLITE_UTF8, answer_seven));
    sqlite3_stmt* handle = nullptr;
    {
        auto st = c.prepare("SELECT answer_seven()");
        handle = st.handle();
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.get<std::int64_t>(0), 7);
    }
    // The repeat must report success yet leave the registration alone.
    ASSERT_TRUE(c.create_function("answer_seven", 0, SQLITE_UTF8, answer_seven));
    auto st = c.prepare("SELECT answer_seven()");
    ASSERT_EQ(st.handle(), handle);
    ASSERT_TRUE(st.step());
    // SQLite re-prepares an expired statement while stepping it, so the counter is read after the
    // step. The final 0 leaves the counter as it is.
    EXPECT_EQ(sqlite3_stmt_status(handle, SQLITE_STMTSTATUS_REPREPARE, 0), 0);
}

TEST_F(StatementCacheTest, CacheHoldsABoundedNumberOfTexts) {
    auto& c = conn();
    // The number is part of the text, so each turn asks for a new one and goes 50 past the limit.
    for (std::size_t i = 0; i < Connection::kCachedTextLimit + 50; ++i) {
        auto st = c.prepare("SELECT " + std::to_string(i));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.get<std::int64_t>(0), static_cast<std::int64_t>(i));
    }
    EXPECT_EQ(c.cached_texts(), Connection::kCachedTextLimit);
}

class CachedCommandTest : public SalesTest {};

// After a first run has filled the cache, a signed-in command (its session
// check included) prepares nothing, and a sale's stock moves prepare nothing
// per line.
TEST_F(CachedCommandTest, RepeatedCommandsPrepareNothingNew) {
    const auto tea = product("Tea", 100), rice = product("Rice", 100), salt = product("Salt", 100);
    create(sale({line(tea, "Tea", 1, 10)}, 10));
    ok("products_get_by_barcode", {{"barcode", "none"}});
    // Taken after one sale and one lookup have run. The next sale has three lines instead of one,
    // so a prepare for each line would raise the count.
    const auto warm = conn().prepared_count();
    create(sale({line(tea, "Tea", 1, 10), line(rice, "Rice", 2, 10), line(salt, "Salt", 3, 10)}, 60));
    // A different barcode must reuse the same text, which works only if the value is bound and not
    // written into the SQL.
    ok("products_get_by_barcode", {{"barcode", "other"}});
    EXPECT_EQ(conn().prepared_count(), warm);
    EXPECT_EQ(stock(salt), 97);
}

}  // namespace
}  // namespace corvello::testing
