// Tasks: creation defaults, update semantics, the list's order and filters.
#include "support.hpp"

#include <string>
#include <vector>

namespace corvello::testing {
namespace {

// A stamp far in the past, written over updated_at so that a renewed one can be told apart without
// waiting for the clock.
constexpr const char* kOldStamp = "2000-01-01 00:00:00";

// Tasks are made and read through the commands; the fixture goes straight to the database for
// users, row counts and old stamps.
class TasksTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The task commands refuse cashiers, so the session belongs to a manager. sign_in_as names
        // this user "Test manager", the text a later test expects.
        me = sign_in_as("manager");
        ravi = add_user("ravi", "Ravi Kumar");
    }
    // Inserts the user without opening a session. sign_in_as would replace the token, and the
    // following calls would run as the new cashier.
    std::int64_t add_user(const std::string& username, const std::string& full_name) {
        conn().execute("INSERT INTO users (username, password_hash, full_name, role) VALUES (?1, 'x', ?2, 'cashier')",
                       username, full_name);
        return conn().last_insert_rowid();
    }
    // On a rejection ok() has already recorded the failure and returns null. Asking null for an
    // integer would throw, so 0 is returned instead.
    std::int64_t create(Json data) {
        Json id = ok("tasks_create", {{"data", data}});
        return id.is_number_integer() ? id.get<std::int64_t>() : 0;
    }
    Json all(const Json& args = Json::object()) { return ok("tasks_get_all", args); }
    // Finds the task in the unfiltered list, so the fields checked are what the page receives,
    // with the users' names filled in. An id not in the list gives null.
    Json task(std::int64_t id) {
        for (const auto& t : all())
            if (t.at("id") == id) return t;
        return Json();
    }
    // Counts in the table itself, so a stored task that the list failed to show would still be
    // counted.
    std::int64_t count() { return db::query_value<std::int64_t>(conn(), "SELECT COUNT(*) FROM tasks").value_or(-1); }
    static std::vector<std::string> titles(const Json& list) {
        std::vector<std::string> out;
        for (const auto& t : list) out.push_back(t.at("title").get<std::string>());
        return out;
    }

    std::int64_t me = 0;
    std::int64_t ravi = 0;
};

using Titles = std::vector<std::string>;

TEST_F(TasksTest, ATitleAloneGetsTheDefaultsAndReadsBackWithEmptyNames) {
    const auto id = create({{"title", "  Count the till "}});
    const Json t = task(id);
    EXPECT_EQ(t.at("title"), "  Count the till ");  // stored as typed
    EXPECT_EQ(t.at("description"), "");
    EXPECT_EQ(t.at("status"), "pending");
    EXPECT_EQ(t.at("priority"), "medium");
    EXPECT_TRUE(t.at("assignee_id").is_null());
    EXPECT_EQ(t.at("assignee_name"), "");
    EXPECT_TRUE(t.at("due_date").is_null());
    // Leaving the creator out stores 0 and no name, even though a manager is signed in. Sending 0
    // explicitly is refused in a later test.
    EXPECT_EQ(t.at("created_by"), 0);
    EXPECT_EQ(t.at("created_by_name"), "");
    EXPECT_FALSE(t.at("created_at").get<std::string>().empty());
}

TEST_F(TasksTest, CreateStoresEveryFieldAndNamesTheUsers) {
    // The page also sends the two names; they change nothing.
    const auto id = create({{"title", "Restock shelf"},
                            {"description", "Aisle 3"},
                            {"status", "in-progress"},
                            {"priority", "high"},
                            {"assignee_id", ravi},
                            {"assignee_name", "Somebody Else"},
                            {"due_date", "2026-12-20"},
                            {"created_by", me},
                            {"created_by_name", "Nobody"}});
    // Both names sent with the record are made up. The ones read back come from the users the two
    // ids point to, so "Somebody Else" must read as "Ravi Kumar".
    const Json t = task(id);
    EXPECT_EQ(t.at("description"), "Aisle 3");
    EXPECT_EQ(t.at("status"), "in-progress");
    EXPECT_EQ(t.at("priority"), "high");
    EXPECT_EQ(t.at("assignee_id"), ravi);
    EXPECT_EQ(t.at("assignee_name"), "Ravi Kumar");
    EXPECT_EQ(t.at("due_date"), "2026-12-20");
    EXPECT_EQ(t.at("created_by"), me);
    EXPECT_EQ(t.at("created_by_name"), "Test manager");
}

TEST_F(TasksTest, TheRecordMayComeAsAnArrayOfItsSevenFields) {
    // The order is title, description, status, priority, assignee, due date, creator. The null
    // takes the description's place, so a shift by one position would put a wrong value in the
    // fields checked below.
    const auto id = create(Json::array({"Array task", nullptr, "completed", "low", ravi, "2026-01-02", me}));
    const Json t = task(id);
    EXPECT_EQ(t.at("status"), "completed");
    EXPECT_EQ(t.at("priority"), "low");
    EXPECT_EQ(t.at("assignee_id"), ravi);
    EXPECT_EQ(t.at("created_by"), me);
}

// The cases fail at different stages: the database's CHECK and FOREIGN KEY constraints, the rule
// about the creator, and the reading of the arguments.
TEST_F(TasksTest, RefusedCreatesStoreNothing) {
    struct Case {
        const char* what;
        Json data;
        std::string error_start;
    };
    // An empty status or priority is a value outside the vocabulary and fails; it does not stand
    // for the default as a missing one does.
    const std::vector<Case> cases = {
        {"unknown status", {{"title", "t"}, {"status", "done"}}, "CHECK constraint failed"},
        {"empty status", {{"title", "t"}, {"status", ""}}, "CHECK constraint failed"},
        {"unknown priority", {{"title", "t"}, {"priority", "urgent"}}, "CHECK constraint failed"},
        {"empty priority", {{"title", "t"}, {"priority", ""}}, "CHECK constraint failed"},
        {"no such assignee", {{"title", "t"}, {"assignee_id", 9999}}, "FOREIGN KEY constraint failed"},
        // The creator is the signed-in user, never someone else.
        {"another creator", {{"title", "t"}, {"created_by", ravi}}, "Not allowed"},
        {"creator 0", {{"title", "t"}, {"created_by", 0}}, "Not allowed"},
        {"no title", {{"description", "d"}}, "invalid args `data`"},
        {"numeric status", {{"title", "t"}, {"status", 2}}, "invalid args `data`"},
        {"fractional assignee", {{"title", "t"}, {"assignee_id", 1.5}}, "invalid args `data`"},
    };
    for (const auto& c : cases) {
        const std::string e = err("tasks_create", {{"data", c.data}});
        // Only the start is compared, because argument errors go on with details of the field.
        // Position 0 makes rfind a prefix test.
        EXPECT_EQ(e.rfind(c.error_start, 0), 0u) << c.what << ": " << e;
    }
    // Checked once after the loop: a row left by any one of the cases would make this more than 0.
    EXPECT_EQ(count(), 0);
}

TEST_F(TasksTest, UpdateReplacesFieldsKeepsStatusAndPriorityWhenAbsentAndNeverTheCreator) {
    struct Case {
        const char* what;
        Json data;
        Json expect;  // the fields that must read back so
    };
    // Every field differs from its creation default, so a field that was kept, cleared or reset
    // can be told apart. A status wrongly reset, for instance, would read pending, not
    // in-progress.
    const Json full = {{"title", "Start"},     {"description", "desc"}, {"status", "in-progress"},
                       {"priority", "high"},   {"assignee_id", ravi},   {"due_date", "2026-12-01"},
                       {"created_by", me}};
    // Status and priority survive when absent or null. Description, assignee and due date are
    // replaced by what the record holds, so a missing one is cleared: with the title alone, "desc"
    // becomes an empty string and the due date null.
    const std::vector<Case> cases = {
        {"title only: status and priority kept, the rest cleared",
         {{"title", "Renamed"}},
         {{"title", "Renamed"},
          {"status", "in-progress"},
          {"priority", "high"},
          {"description", ""},
          {"assignee_id", nullptr},
          {"assignee_name", ""},
          {"due_date", nullptr},
          {"created_by", me}}},
        {"null status and priority are kept too",
         {{"title", "T"}, {"status", nullptr}, {"priority", nullptr}, {"description", "kept"}},
         {{"status", "in-progress"}, {"priority", "high"}, {"description", "kept"}}},
        {"given status and priority change; a completed task may be reopened later",
         {{"title", "T"}, {"status", "completed"}, {"priority", "low"}, {"assignee_id", ravi}},
         {{"status", "completed"}, {"priority", "low"}, {"assignee_name", "Ravi Kumar"}}},
        {"another creator in the record is ignored",
         {{"title", "T"}, {"created_by", ravi}, {"due_date", "2027-01-01"}},
         {{"created_by", me}, {"due_date", "2027-01-01"}}},
    };
    for (const auto& c : cases) {
        // Each case gets its own new task, so the changes of one do not carry over to the next.
        const auto id = create(full);
        // Ages every task after the create and before the update; otherwise both could fall in the
        // same second and the stamps would look alike.
        conn().execute("UPDATE tasks SET updated_at = ?1", kOldStamp);
        EXPECT_EQ(ok("tasks_update", {{"id", id}, {"data", c.data}}), Json()) << c.what;
        const Json t = task(id);
        // Only the fields a case names are compared; what it leaves out of `expect` is not
        // checked.
        for (const auto& [key, value] : c.expect.items()) EXPECT_EQ(t.at(key), value) << c.what << ": " << key;
        EXPECT_NE(t.at("updated_at"), kOldStamp) << c.what;
        EXPECT_NE(t.at("created_at"), kOldStamp) << c.what;
    }
}

TEST_F(TasksTest, RefusedUpdatesLeaveTheRowAsItWas) {
    const auto id = create({{"title", "Keep"}, {"status", "pending"}, {"assignee_id", ravi}});
    // The whole record is kept for the comparison at the end, so a partial update of any listed
    // field would show.
    const Json before = task(id);
    // The title in this call is valid and the status is not. "X" must not be stored when the
    // status fails.
    EXPECT_EQ(err("tasks_update", {{"id", id}, {"data", {{"title", "X"}, {"status", "finished"}}}})
                  .rfind("CHECK constraint failed", 0),
              0u);
    EXPECT_EQ(err("tasks_update", {{"id", id}, {"data", {{"title", "X"}, {"assignee_id", 4242}}}}),
              "FOREIGN KEY constraint failed");
    // The title is required on every update, so a change of status has to send it along.
    EXPECT_NE(err("tasks_update", {{"id", id}, {"data", {{"status", "completed"}}}}).find("title"), std::string::npos);
    // Here the id beside the record is missing, and the error names it.
    EXPECT_NE(err("tasks_update", {{"data", {{"title", "X"}}}}).find("`id`"), std::string::npos);
    EXPECT_EQ(task(id), before);
}

TEST_F(TasksTest, UpdateAndDeleteOfAMissingTaskSucceedWithNull) {
    const auto id = create({{"title", "Only"}});
    // id + 100 belongs to no task. Updating it must neither fail nor create a "Ghost", which the
    // titles below confirm.
    EXPECT_EQ(ok("tasks_update", {{"id", id + 100}, {"data", {{"title", "Ghost"}}}}), Json());
    EXPECT_EQ(ok("tasks_delete", {{"id", id + 100}}), Json());
    EXPECT_EQ(titles(all()), Titles{"Only"});
    // An existing task gives the same null answer, so the caller can't tell from the reply whether
    // a row was removed.
    EXPECT_EQ(ok("tasks_delete", {{"id", id}}), Json());
    EXPECT_EQ(count(), 0);
}

// Status ranks in-progress, pending, completed, and priority ranks high, medium, low; neither is
// alphabetical, so a plain sort on the text would fail here.
TEST_F(TasksTest, TheListIsOrderedByStatusThenPriorityThenDueDateUndatedLast) {
    struct Row {
        const char* title;
        const char* status;
        const char* priority;
        std::optional<std::string> due;
    };
    // Inserted in an order the list must not keep.
    const std::vector<Row> rows = {
        {"done high", "completed", "high", "2020-01-01"},
        {"pending high undated", "pending", "high", std::nullopt},
        {"pending high late", "pending", "high", "2026-12-31"},
        {"pending high early", "pending", "high", "2026-01-15"},
        {"pending low", "pending", "low", "2000-01-01"},
        {"in progress low", "in-progress", "low", std::nullopt},
        {"pending medium", "pending", "medium", "2030-01-01"},
        {"in progress high", "in-progress", "high", "2099-01-01"},
    };
    for (const auto& r : rows) {
        Json data = {{"title", r.title}, {"status", r.status}, {"priority", r.priority}};
        // A row without a date leaves the key out, and so is stored with a null due date.
        if (r.due) data["due_date"] = *r.due;
        create(data);
    }
    EXPECT_EQ(titles(all()), (Titles{"in progress high", "in progress low", "pending high early", "pending high late",
                                     "pending high undated", "pending medium", "pending low", "done high"}));
}

// The four tasks differ in status, priority, assignee and text, so each narrowing filter can be
// given a result of its own.
TEST_F(TasksTest, FiltersNarrowTheListAndTheirEmptyValuesSwitchThemOff) {
    create({{"title", "Call Vendor"}, {"priority", "high"}, {"assignee_id", ravi}});
    create({{"title", "Sweep"}, {"description", "back ROOM floor"}, {"status", "in-progress"}});
    create({{"title", "100% check"}, {"status", "completed"}, {"priority", "low"}});
    create({{"title", "a_b"}});

    // Taken from the unfiltered list, so the switched-off cases compare the order as well as the
    // content.
    const Titles everything = titles(all());
    // Stops the test here if a task is missing, since the cases would otherwise be measured
    // against a wrong baseline.
    ASSERT_EQ(everything.size(), 4u);

    struct Case {
        const char* what;
        Json args;
        Titles expect;
    };
    // The search is a pattern found anywhere in title or description: C_ll finds "Call", and w%p
    // finds "weep" in "Sweep". In the last case "c" alone would match three tasks, one of them
    // through "back", and the low priority leaves "100% check".
    const std::vector<Case> cases = {
        {"filters absent", Json::object(), everything},
        {"filters null", {{"filters", nullptr}}, everything},
        {"filters empty", {{"filters", Json::object()}}, everything},
        {"every filter at its off value",
         {{"filters", {{"search", ""}, {"status", ""}, {"priority", ""}, {"assignee_id", 0}}}},
         everything},
        {"filters as a null array", {{"filters", Json::array({nullptr, nullptr, nullptr, nullptr})}}, everything},
        {"title, ASCII case ignored", {{"filters", {{"search", "vendor"}}}}, {"Call Vendor"}},
        {"description", {{"filters", {{"search", "room"}}}}, {"Sweep"}},
        {"underscore is any one character", {{"filters", {{"search", "a_b"}}}}, {"a_b"}},
        {"underscore matches a letter too", {{"filters", {{"search", "C_ll"}}}}, {"Call Vendor"}},
        {"percent is any run", {{"filters", {{"search", "w%p"}}}}, {"Sweep"}},
        {"status", {{"filters", {{"status", "completed"}}}}, {"100% check"}},
        {"priority", {{"filters", {{"priority", "high"}}}}, {"Call Vendor"}},
        {"assignee", {{"filters", {{"assignee_id", ravi}}}}, {"Call Vendor"}},
        {"status is exact", {{"filters", {{"status", "Completed"}}}}, {}},
        {"filters combine", {{"filters", {{"search", "c"}, {"priority", "low"}}}}, {"100% check"}},
    };
    // An empty expected list means the filter matched nothing, as "Completed" does: search ignores
    // case but status doesn't.
    for (const auto& c : cases) EXPECT_EQ(titles(all(c.args)), c.expect) << c.what;
}

TEST_F(TasksTest, ADeactivatedAssigneeIsStillNamed) {
    const auto id = create({{"title", "Inventory count"}, {"assignee_id", ravi}, {"created_by", me}});
    // Deactivated straight in the table, so the task itself isn't touched and only the lookup of
    // the name is tested.
    conn().execute("UPDATE users SET is_active = 0 WHERE id = ?1", ravi);
    EXPECT_EQ(task(id).at("assignee_name"), "Ravi Kumar");
}

TEST_F(TasksTest, OnlyManagersAndAdminsReachTheTasks) {
    create({{"title", "Managers only"}});
    sign_in_as("cashier");
    // The arguments carry both an id and a record with a title, enough for each of the four
    // commands, so the refusal is due to the role and not to a missing argument.
    for (const char* command : {"tasks_get_all", "tasks_create", "tasks_update", "tasks_delete"})
        EXPECT_EQ(err(command, {{"id", 1}, {"data", {{"title", "x"}}}}), "Not allowed") << command;
    sign_in_as("admin");
    // The one title also shows that the cashier's create, update and delete left the tasks alone.
    EXPECT_EQ(titles(all()), Titles{"Managers only"});
}

}  // namespace
}  // namespace corvello::testing
