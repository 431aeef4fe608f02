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

std::optional<Reply> Registry::dispatch(DbState& db, std::string_view name, const CallArgs& args) const {
    const auto* entry = find(name);
    if (!entry) return std::nullopt;
    const bool was_poisoned = db.poisoned;
    try {
        Caller caller;
        if (entry->level != Access::anyone || entry->takes_caller) {
            auto lock = db::lock(db);
            caller = resolve_caller(lock.conn(), args.session);
            if (auto refused = refusal(lock.conn(), caller, entry->level)) return Reply::reject(*refused);
        }
        return entry->run(db, args, caller);
    } catch (const db::DbError& e) {
        // An engine failure is an ordinary failure text, not a broken lock.
        db.poisoned = was_poisoned;
        return Reply::reject(e.what());
    } catch (const db::ColumnError& e) {
        db.poisoned = was_poisoned;
        return Reply::reject(e.what());
    } catch (const std::exception& e) {
        db.poisoned = true;
        return Reply::reject(e.what());
    } catch (...) {
        db.poisoned = true;
        return Reply::reject("Unexpected failure");
    }
}

std::string not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

Reply handle_command(DbState& db, std::string_view name, const CallArgs& args) {
    if (auto reply = dispatch_command(db, name, args)) return std::move(*reply);
    return Reply::reject(not_found_text(name));
}

}  // namespace corvello
