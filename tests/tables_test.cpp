// Restaurant tables: capacity defaults, names that stay taken after
// deactivation, the status vocabulary and the list order.
#include "support.hpp"

#include <string>
#include <vector>

namespace corvello::testing {
namespace {

class TablesTest : public DbTest {
protected:
    // The table commands in these tests run under a cashier's session.
    void SetUp() override {
        DbTest::SetUp();
        sign_in_as("cashier");
    }
    std::int64_t create(const Json& data) { return ok("tables_create", {{"data", data}}).get<std::int64_t>(); }
    // A missing row reads as -1, a value none of the cases expects.
    std::int64_t capacity_of(std::int64_t id) {
        return db::query_value<std::int64_t>(conn(), "SELECT capacity FROM tables_restaurant WHERE id = ?1", id)
            .value_or(-1);
    }
    std::string status_of(std::int64_t id) {
        return db::query_value<std::string>(conn(), "SELECT status FROM tables_restaurant WHERE id = ?1", id)
            .value_or("?");
    }
};

TEST_F(TablesTest, CapacityOfZeroOrLessIsStoredAsFour) {
    // Pairs of the capacity sent and the capacity stored: 0 and -3 both become 4, while 1 shows
    // that the smallest positive value is kept.
    const std::vector<std::pair<std::int64_t, std::int64_t>> cases = {{0, 4}, {-3, 4}, {1, 1}, {6, 6}};
    int n = 0;
    for (const auto& [sent, stored] : cases) {
        SCOPED_TRACE(sent);
        const auto id = create({{"name", "T" + std::to_string(++n)}, {"capacity", sent}});
        EXPECT_EQ(capacity_of(id), stored);
    }
    const std::string e = err("tables_create", {{"data", {{"name", "T9"}, {"capacity", 6.5}}}});
    // A fraction is refused, not rounded, and the list below still holds just the four tables made
    // by the cases.
    EXPECT_EQ(e, "invalid args `data` for command `tables_create`: invalid type: floating point `6.5`, expected i64");
    EXPECT_EQ(ok("tables_get_all").size(), cases.size());
}

TEST_F(TablesTest, ListsActiveTablesByFloorThenNameAndKeepsDeactivatedNamesTaken) {
    // No floor is given here, yet the table lists under Main, the default floor.
    const auto main2 = create({{"name", "M2"}, {"capacity", 2}});
    create({{"name", "G1"}, {"capacity", 4}, {"floor", "Ground"}});
    create({{"name", "M1"}, {"capacity", 4}, {"floor", "Main"}, {"position_x", 3}});
    const auto gone = create({{"name", "Patio"}, {"capacity", 4}, {"floor", "Garden"}});
    // Garden sorts before Ground, so a deactivated table that was still listed would come first in
    // the names below.
    ok("tables_delete", {{"id", gone}});

    const Json list = ok("tables_get_all");
    std::vector<std::string> names;
    for (const auto& t : list) names.push_back(t.at("floor").get<std::string>() + "/" + t.at("name").get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{"Ground/G1", "Main/M1", "Main/M2"}));
    EXPECT_EQ(list.at(2).at("id"), main2);
    EXPECT_EQ(list.at(2).at("status"), "vacant");
    EXPECT_EQ(list.at(2).at("is_active"), true);

    const std::string e = err("tables_create", {{"data", {{"name", "Patio"}, {"capacity", 4}}}});
    // rfind with position 0 is a test for a prefix: whatever follows the constraint's name is left
    // open and printed on failure.
    EXPECT_EQ(e.rfind("UNIQUE constraint failed: tables_restaurant.name", 0), 0u) << e;
}

// The table is set to occupied first, so a refused change that fell back to the default status
// would show.
TEST_F(TablesTest, StatusOutsideTheVocabularyFailsAndChangesNothing) {
    const auto id = create({{"name", "T1"}, {"capacity", 4}});
    ok("tables_update_status", {{"id", id}, {"status", "occupied"}});
    EXPECT_EQ(status_of(id), "occupied");
    const std::string e = err("tables_update_status", {{"id", id}, {"status", "busy"}});
    EXPECT_EQ(e.rfind("CHECK constraint failed", 0), 0u) << e;
    EXPECT_EQ(status_of(id), "occupied");
    // The status is valid and the id is unknown: updating no row counts as success.
    ok("tables_update_status", {{"id", 9999}, {"status", "vacant"}});
}

}  // namespace
}  // namespace corvello::testing
