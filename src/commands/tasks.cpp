// Tasks: work items with a status, a priority, an assignee and a due date.
// One statement per command; a write touches one row.
#include "dispatch/registry.hpp"

#include <string>
#include <vector>

namespace corvello::commands {

namespace {

struct CreateTask {
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> status;
    std::optional<std::string> priority;
    std::optional<std::int64_t> assignee_id;
    std::optional<std::string> due_date;
    std::optional<std::int64_t> created_by;
};
FIELDS(CreateTask, title, description, status, priority, assignee_id, due_date, created_by)

struct TaskFilters {
    std::optional<std::string> search;
    std::optional<std::string> status;
    std::optional<std::string> priority;
    std::optional<std::int64_t> assignee_id;
};
FIELDS(TaskFilters, search, status, priority, assignee_id)

struct Task {
    std::int64_t id = 0;
    std::string title;
    std::string description;
    std::string status;
    std::string priority;
    std::optional<std::int64_t> assignee_id;
    std::string assignee_name;
    std::optional<std::string> due_date;
    std::int64_t created_by = 0;
    std::string created_by_name;
    std::string created_at;
    std::string updated_at;
};
FIELDS(Task, id, title, description, status, priority, assignee_id, assignee_name, due_date, created_by,
       created_by_name, created_at, updated_at)

// Work in hand first, then the urgent, then the soonest due; undated last.
// The id keeps equal tasks in the order they were made.
constexpr const char* kTaskSelect =
    "SELECT t.id, t.title, COALESCE(t.description, ''), t.status, t.priority, t.assignee_id, "
    "COALESCE(a.full_name, ''), t.due_date, COALESCE(t.created_by, 0), COALESCE(c.full_name, ''), t.created_at, "
    "t.updated_at "
    "FROM tasks t LEFT JOIN users a ON t.assignee_id = a.id LEFT JOIN users c ON t.created_by = c.id "
    "WHERE (?1 = '%%' OR t.title LIKE ?1 OR t.description LIKE ?1) "
    "AND (?2 = '' OR t.status = ?2) "
    "AND (?3 = '' OR t.priority = ?3) "
    "AND (?4 = 0 OR t.assignee_id = ?4) "
    "ORDER BY CASE t.status WHEN 'in-progress' THEN 0 WHEN 'pending' THEN 1 ELSE 2 END, "
    "CASE t.priority WHEN 'high' THEN 0 WHEN 'medium' THEN 1 ELSE 2 END, "
    "COALESCE(t.due_date, '9999-12-31'), t.id";

std::vector<Task> tasks_get_all(DbState& state, const std::optional<TaskFilters>& filters) {
    const TaskFilters f = filters.value_or(TaskFilters{});
    auto db = db::lock(state);
    // The search goes in as typed: "%" and "_" in it act as wildcards.
    return db::query_list_or_empty<Task>(db.conn(), kTaskSelect, "%" + f.search.value_or("") + "%",
                                         f.status.value_or(""), f.priority.value_or(""),
                                         f.assignee_id.value_or(0));
}

// The table's CHECKs and foreign keys judge the values.
Outcome<std::int64_t> tasks_create(DbState& state, const Caller& caller, const CreateTask& data) {
    if (auto refused = acting_user_refusal(caller, data.created_by)) return fail(*refused);
    auto db = db::lock(state);
    db->execute(
        "INSERT INTO tasks (title, description, status, priority, assignee_id, due_date, created_by) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7)",
        data.title, data.description, data.status.value_or("pending"), data.priority.value_or("medium"),
        data.assignee_id, data.due_date, data.created_by);
    return db->last_insert_rowid();
}

// Absent status or priority keeps the stored one; the other fields are
// replaced, absent ones cleared. The creator never changes.
Outcome<void> tasks_update(DbState& state, std::int64_t id, const CreateTask& data) {
    auto db = db::lock(state);
    db->execute(
        "UPDATE tasks SET title = ?1, description = ?2, status = COALESCE(?3, status), "
        "priority = COALESCE(?4, priority), assignee_id = ?5, due_date = ?6, updated_at = datetime('now') "
        "WHERE id = ?7",
        data.title, data.description, data.status, data.priority, data.assignee_id, data.due_date, id);
    return {};
}

Outcome<void> tasks_delete(DbState& state, std::int64_t id) {
    auto db = db::lock(state);
    db->execute("DELETE FROM tasks WHERE id = ?1", id);
    return {};
}

}  // namespace

void register_tasks(Registry& r) {
    r.add("tasks_get_all", Access::manager, tasks_get_all, "filters");
    r.add("tasks_create", Access::manager, tasks_create, "data");
    r.add("tasks_update", Access::manager, tasks_update, "id", "data");
    r.add("tasks_delete", Access::manager, tasks_delete, "id");
}

}  // namespace corvello::commands
