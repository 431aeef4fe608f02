// Lists and lookups that have no failure result: when their statement cannot
// run at all (here because its table is gone) they answer empty, never fail.
#include "support.hpp"

namespace corvello::testing {
namespace {

using ReadsTest = DbTest;

TEST_F(ReadsTest, ListsAndLookupsAnswerEmptyWhenTheirStatementCannotRun) {
    struct Case {
        const char* command;
        Json args;
        const char* table;
        Json empty;
    };
    const Case cases[] = {
        {"apps_get_all", Json::object(), "app_integrations", Json::array()},
        {"categories_get_all", Json::object(), "categories", Json::array()},
        {"suppliers_get_all", Json::object(), "suppliers", Json::array()},
        {"users_get_all", Json::object(), "users", Json::array()},
        {"parties_get_all", Json::object(), "parties", Json::array()},
        {"parties_get_by_id", {{"id", 1}}, "parties", Json()},
        {"products_get_by_id", {{"id", 1}}, "products", Json()},
        {"products_get_by_barcode", {{"barcode", "890"}}, "products", Json()},
        {"inventory_get_levels", Json::object(), "products", Json::array()},
    };
    for (const auto& c : cases) {
        conn().exec((std::string("DROP TABLE IF EXISTS ") + c.table).c_str());
        EXPECT_EQ(ok(c.command, c.args), c.empty) << c.command;
    }
}

}  // namespace
}  // namespace corvello::testing
