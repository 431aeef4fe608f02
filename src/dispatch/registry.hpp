#pragma once
// The command registry. A domain declares each command once, beside its
// operation, with who may call it and the argument keys in the order they
// are read:
//
//   void register_settings(Registry& r) {
//       r.add("settings_get", Access::anyone, settings_get, "key");
//       r.add("users_create", Access::admin, users_create, "data");
//   }
//
// The argument kinds come from the operation's parameter types (int64_t,
// std::string, std::optional<...>, records, std::vector<record>, TextMap,
// Json); the result kind from its return type (T or Outcome<T>). An
// operation whose second parameter is `const Caller&` receives the signed-in
// user (for acting-user arguments and per-key levels); it takes no key.
#include "db/state.hpp"
#include "dispatch/access.hpp"
#include "record/convert.hpp"
#include "record/outcome.hpp"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace corvello {

// How a call is settled: ok with the result's JSON text, or rejected with
// one failure text, and with its reason when the refusal has one.
struct Reply {
    bool ok = false;
    std::string text;
    std::optional<std::string> reason;
    std::optional<std::string> invoice_number;

    static Reply resolve(std::string json) { return {true, std::move(json), std::nullopt, std::nullopt}; }
    static Reply reject(std::string message) { return {false, std::move(message), std::nullopt, std::nullopt}; }
    static Reply reject(const Failure& f) { return {false, f.text, f.reason, f.invoice_number}; }
    // The rejection as the bridges send it: the plain JSON string, or, for a
    // refusal with a reason, {"message", "reason"[, "invoice_number"]}.
    std::string rejection_json() const {
        if (!reason) return json_string(text);
        std::string out = "{\"message\":" + json_string(text) + ",\"reason\":" + json_string(*reason);
        if (invoice_number) out += ",\"invoice_number\":" + json_string(*invoice_number);
        return out + "}";
    }
};

// Where a command runs is the shell's to decide (src/shell/command_lanes.hpp);
// a command that must not wait behind others names its lane beside its
// registration, and the shell maps the name to a lane of its own:
//   r.add("products_get_all", Access::signed_in, products_get_all, "filters").on_lane("catalogue");

// The arguments as the bridge delivers them: a JSON value, or raw bytes
// (an array sent by the page travels as bytes).
// The session token travels beside the arguments, never among them.
struct CallArgs {
    Json value;
    bool bytes = false;
    std::optional<std::string> session;
};

namespace detail {

template <class T>
struct is_outcome : std::false_type {};
template <class T>
struct is_outcome<Outcome<T>> : std::true_type {};

template <class T>
Detail read_argument(const CallArgs& args, std::string_view command, std::string_view key, T& out) {
    if (args.bytes)
        return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command,
                           key);
    const Json* value = nullptr;
    if (args.value.is_object()) {
        auto it = args.value.find(key);
        if (it != args.value.end()) value = &*it;
    }
    if (!value) {
        if constexpr (is_optional<T>::value) {
            out.reset();
            return std::nullopt;
        } else {
            return fmt::format("command {} missing required key {}", command, key);
        }
    }
    return Kind<T>::read(*value, out);
}

template <class T>
std::string result_text(const T& value) {
    std::string out;
    append_json(out, value);
    return out;
}

template <class R>
Reply settle(R&& result) {
    using T = std::decay_t<R>;
    if constexpr (std::is_same_v<T, JsonText>) {
        return Reply::resolve(std::move(result.text));
    } else if constexpr (is_outcome<T>::value) {
        if (!result.ok()) return Reply::reject(result.failure());
        if constexpr (std::is_same_v<T, Outcome<void>>) return Reply::resolve("null");
        else return Reply::resolve(result_text(result.value()));
    } else {
        return Reply::resolve(result_text(result));
    }
}

template <class... A>
struct first_is_caller : std::false_type {};
template <class... A>
struct first_is_caller<const Caller&, A...> : std::true_type {};

}  // namespace detail

class Registry {
public:
    using Run = std::function<Reply(DbState&, const CallArgs&, const Caller&)>;
    struct Entry {
        Access level = Access::admin;
        bool takes_caller = false;
        Run run;
        std::string lane;  // empty: the shared one
    };
    // What add() answers, to name the command's lane beside it.
    class Added {
    public:
        explicit Added(Entry& entry) : entry_(entry) {}
        void on_lane(std::string lane) { entry_.lane = std::move(lane); }

    private:
        Entry& entry_;
    };

    template <class R, class... A, class... K>
        requires(sizeof...(A) == sizeof...(K) && !detail::first_is_caller<A...>::value)
    Added add(std::string name, Access level, R (*op)(DbState&, A...), K... keys) {
        auto call = [op](DbState& db, const Caller&, auto&... v) { return op(db, std::move(v)...); };
        return insert<R, A...>(std::move(name), level, false, call,
                        std::array<std::string_view, sizeof...(K)>{std::string_view(keys)...});
    }

    template <class R, class... A, class... K>
        requires(sizeof...(A) == sizeof...(K))
    Added add(std::string name, Access level, R (*op)(DbState&, const Caller&, A...), K... keys) {
        auto call = [op](DbState& db, const Caller& caller, auto&... v) { return op(db, caller, std::move(v)...); };
        return insert<R, A...>(std::move(name), level, true, call,
                        std::array<std::string_view, sizeof...(K)>{std::string_view(keys)...});
    }

    // Runs the named entry and settles it, whatever happens inside; nullopt
    // when the name is not registered.
    std::optional<Reply> dispatch(DbState& db, std::string_view name, const CallArgs& args) const;

    // The declared level of a registered command.
    std::optional<Access> level(std::string_view name) const {
        const auto* entry = find(name);
        return entry ? std::optional<Access>(entry->level) : std::nullopt;
    }

    // The lane named beside a command's registration; empty for none and
    // for a name not registered.
    std::string_view lane(std::string_view name) const {
        const auto* entry = find(name);
        return entry ? std::string_view(entry->lane) : std::string_view();
    }

    const Entry* find(std::string_view name) const {
        auto it = entries_.find(std::string(name));
        return it == entries_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return entries_.size(); }
    std::vector<std::string> names() const;

    // For tests: runs on the calling thread between a call's access check
    // and its command, where another call's commit may land.
    void after_access_check(std::function<void()> hook) { after_check_ = std::move(hook); }

private:
    template <class R, class... A, class Call, std::size_t N>
    Added insert(std::string name, Access level, bool takes_caller, Call call,
                std::array<std::string_view, N> key_list) {
        std::string command = name;
        Run run = [call, key_list, command](DbState& db, const CallArgs& args, const Caller& caller) -> Reply {
            std::tuple<std::decay_t<A>...> values;
            Detail failure;
            std::size_t failed_key = 0;
            read_all(args, command, key_list, values, failure, failed_key, std::index_sequence_for<A...>{});
            if (failure)
                return Reply::reject(
                    fmt::format("invalid args `{}` for command `{}`: {}", key_list[failed_key], command, *failure));
            return std::apply(
                [&](auto&... v) -> Reply {
                    if constexpr (std::is_void_v<R>) {
                        call(db, caller, v...);
                        return Reply::resolve("null");
                    } else {
                        return detail::settle(call(db, caller, v...));
                    }
                },
                values);
        };
        Entry& entry = entries_[std::move(name)];
        entry = Entry{level, takes_caller, std::move(run)};
        return Added(entry);
    }

    template <class Tuple, std::size_t N, std::size_t... I>
    static void read_all(const CallArgs& args, const std::string& command,
                         const std::array<std::string_view, N>& keys, Tuple& values, Detail& failure,
                         std::size_t& failed_key, std::index_sequence<I...>) {
        // Left to right; the first faulty key ends the reading.
        ((failure ? void()
                  : void((failure = detail::read_argument(args, command, keys[I], std::get<I>(values)),
                          failed_key = I))),
         ...);
    }

    std::unordered_map<std::string, Entry> entries_;
    std::function<void()> after_check_;
};

// The registry of every command, built once.
const Registry& command_registry();

// Runs a registered command and settles it; nullopt when the name is not
// registered (the shell then answers with not_found_text).
std::optional<Reply> dispatch_command(DbState& db, std::string_view name, const CallArgs& args);

// The rejection for a name that is not registered.
std::string not_found_text(std::string_view name);

// What the bridges call: dispatch, or the not-found rejection.
Reply handle_command(DbState& db, std::string_view name, const CallArgs& args);

}  // namespace corvello
