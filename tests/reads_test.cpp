// Lists and lookups that have no failure result: when their statement cannot
// run at all (here because its table is gone) they answer empty, never fail.
#include "support.hpp"

namespace corvello::testing {
namespace {

class ReadsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("admin");
    }
};

TEST_F(ReadsTest, ListsAndLookupsAnswerEmptyWhenTheirStatementCannotRun) {
    struct Case {
        const char* command;
        Json args;
        const char* breaking;  // a statement after which the command's own statement cannot run
        Json empty;
    };
    const Case cases[] = {
        {"apps_get_all", Json::object(), "DROP TABLE IF EXISTS app_integrations", Json::array()},
        {"categories_get_all", Json::object(), "DROP TABLE IF EXISTS categories", Json::array()},
        {"suppliers_get_all", Json::object(), "DROP TABLE IF EXISTS suppliers", Json::array()},
        {"users_get_all", Json::object(), "ALTER TABLE users DROP COLUMN created_at", Json::array()},
        {"parties_get_all", Json::object(), "DROP TABLE IF EXISTS parties", Json::array()},
        {"parties_get_by_id", {{"id", 1}}, "DROP TABLE IF EXISTS parties", Json()},
        {"products_get_by_id", {{"id", 1}}, "DROP TABLE IF EXISTS products", Json()},
        {"products_get_by_barcode", {{"barcode", "890"}}, "DROP TABLE IF EXISTS products", Json()},
        {"inventory_get_levels", Json::object(), "DROP TABLE IF EXISTS products", Json::array()},
    };
    for (const auto& c : cases) {
        conn().exec(c.breaking);
        EXPECT_EQ(ok(c.command, c.args), c.empty) << c.command;
    }
}

}  // namespace
}  // namespace corvello::testing
