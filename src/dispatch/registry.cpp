#include "dispatch/registry.hpp"

#include <algorithm>

namespace corvello {

void register_all_commands(Registry& r);  // commands/all.cpp

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

const Registry& command_registry() {
    static const Registry registry = [] {
        Registry r;
        register_all_commands(r);
        return r;
    }();
    return registry;
}

std::optional<Reply> dispatch_command(DbState& db, std::string_view name, const CallArgs& args) {
    return command_registry().dispatch(db, name, args);
}

namespace {

// A refusal found when the access check is made again inside the command.
struct Withdrawn {
    std::string text;
};

// The access check, made once before the command runs and again under each
// lock the command takes when the database has changed since it was last
// made: a deactivation, demotion or new password committed in between
// refuses the call, and a role that still meets the level is the one the
// command then sees, never what was true before.
class AccessCheck final : public db::LockCheck {
public:
    AccessCheck(DbState& db, Access level, const std::optional<std::string>& token)
        : db_(db), level_(level), token_(token) {}

    // nullopt when the call may go on.
    std::optional<std::string> first(db::Connection& conn) {
        caller_ = lookup(conn);
        if (auto refused = refusal(conn, caller_, level_)) return refused;
        seen(conn);
        return std::nullopt;
    }
    const Caller& caller() const { return caller_; }

    void on_lock(db::Connection& conn) override {
        const std::uint64_t version = conn.data_version();
        if (&conn == conn_ && version != 0 && version == version_) return;
        Caller now = lookup(conn);
        if (auto refused = refusal(conn, now, level_)) throw Withdrawn{*refused};
        // A token names one user: only the role (or the end of the session) can change.
        if (now.user_id != caller_.user_id) throw Withdrawn{kNotSignedIn};
        caller_ = std::move(now);  // what the command checks per key, as it is now
        seen(conn);
    }

private:
    // The main connection keeps what it resolved until its data version moves.
    Caller lookup(db::Connection& conn) {
        if (&conn == &db_.conn) return resolve_caller(conn, db_.sessions, token_);
        return resolve_caller(conn, token_);
    }

    void seen(db::Connection& conn) {
        conn_ = &conn;
        version_ = conn.data_version();
    }

    DbState& db_;
    Access level_;
    const std::optional<std::string>& token_;
    Caller caller_;
    db::Connection* conn_ = nullptr;
    std::uint64_t version_ = 0;
};

// Makes `call` this thread's running call for its scope.
class CallScope {
public:
    explicit CallScope(db::CallRecord& call) : outer_(db::this_call()) { db::this_call() = &call; }
    ~CallScope() { db::this_call() = outer_; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    db::CallRecord* outer_;
};

// An unexpected failure marks the lock when it left a hold of it; an
// engine failure is an ordinary failure text and marks nothing.
Reply unexpected(DbState& db, const db::CallRecord& call, std::string text) {
    if (call.failed_holding_lock) db.poisoned = true;
    return Reply::reject(std::move(text));
}

}  // namespace

std::optional<Reply> Registry::dispatch(DbState& db, std::string_view name, const CallArgs& args) const {
    const auto* entry = find(name);
    if (!entry) return std::nullopt;
    db::CallRecord call;
    CallScope scope(call);
    try {
        if (entry->level == Access::anyone && !entry->takes_caller) return entry->run(db, args, Caller{});
        AccessCheck access(db, entry->level, args.session);
        {
            auto lock = db::lock(db);
            if (auto refused = access.first(lock.conn())) return Reply::reject(*refused);
        }
        call.check = &access;
        if (after_check_) after_check_();
        // The caller as the last check found it: the command reads it under its own lock.
        return entry->run(db, args, access.caller());
    } catch (const Withdrawn& w) {
        return Reply::reject(w.text);
    } catch (const db::DbError& e) {
        return Reply::reject(e.what());
    } catch (const db::ColumnError& e) {
        return Reply::reject(e.what());
    } catch (const std::exception& e) {
        return unexpected(db, call, e.what());
    } catch (...) {
        return unexpected(db, call, "Unexpected failure");
    }
}

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

Reply handle_command(DbState& db, std::string_view name, const CallArgs& args) {
    if (auto reply = dispatch_command(db, name, args)) return std::move(*reply);
    return Reply::reject(not_found_text(name));
}

}  // namespace corvello
