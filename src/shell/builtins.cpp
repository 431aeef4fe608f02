/*
 * Answers command names of the form plugin:<group>|<command>. Builtins::call asks the grants
 * first, cuts the name in two and passes the second half to the method of its group, or to the
 * WindowPort for window and webview. A method that does not know the name gives back nullopt,
 * which call turns into a rejection, so the page gets an answer either way. The path commands work
 * on the text of a path and do not look whether the path they are given exists.
 */
#include "shell/builtins.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

namespace corvello::shell {

namespace fs = std::filesystem;

namespace {

// The answer travels as JSON text: a string keeps its quotes, and nullptr becomes null.
Reply resolve_json(const Json& value) { return Reply::resolve(value.dump()); }

// A value of another type counts as absent, so a required key that holds a number is reported as
// missing.
std::optional<std::string> text_arg(const Json& args, const char* key) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

Reply missing(std::string_view command, std::string_view key) {
    return Reply::reject(fmt::format("invalid args `{}` for command `{}`: missing required key {}", key,
                                     command, key));
}

// A variable that is set but empty counts as unset and leads to the fallback.
std::string env_or(const char* name, const fs::path& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback.string();
}

fs::path home_dir() {
    const char* h = std::getenv("HOME");
    return h && *h ? fs::path(h) : fs::path("/");
}

// The named base directories of this platform (XDG).
std::optional<fs::path> base_directory(std::string_view name, const std::string& identifier) {
    const fs::path home = home_dir();
    const fs::path data = env_or("XDG_DATA_HOME", home / ".local/share");
    const fs::path config = env_or("XDG_CONFIG_HOME", home / ".config");
    const fs::path cache = env_or("XDG_CACHE_HOME", home / ".cache");
    if (name == "Home") return home;
    if (name == "Temp") return fs::temp_directory_path();
    if (name == "Data" || name == "LocalData") return data;
    if (name == "Config") return config;
    if (name == "Cache") return cache;
    // With HOME=/home/u and no XDG variables set, AppData is /home/u/.local/share/<identifier>,
    // and AppLog adds logs below that.
    if (name == "AppData" || name == "AppLocalData") return data / identifier;
    if (name == "AppConfig") return config / identifier;
    if (name == "AppCache") return cache / identifier;
    if (name == "AppLog") return data / identifier / "logs";
    return std::nullopt;
}

// Entries that are not strings are skipped and a missing list is an empty one, so join without
// paths answers an empty text.
std::vector<std::string> paths_arg(const Json& args) {
    std::vector<std::string> out;
    if (!args.is_object()) return out;
    auto it = args.find("paths");
    if (it == args.end() || !it->is_array()) return out;
    for (const auto& p : *it)
        if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

}  // namespace

std::string acl_refusal(std::string_view command) { return fmt::format("Command {} not allowed by ACL", command); }

bool is_builtin(std::string_view command) { return command.starts_with("plugin:"); }

Reply Builtins::call(std::string_view command, const CallArgs& args, std::string_view window_label,
                     bool local_page) {
    if (!ctx_.grants.allows(command, window_label, local_page)) return Reply::reject(acl_refusal(command));
    // Granted names all have the form plugin:<group>|<command>.
    auto bar = command.find('|');
    // The 7 is the length of "plugin:". In plugin:app|version the bar is at 10, so the group is
    // substr(7, 3), app, and the name is version. Both views point into command.
    const std::string_view group = command.substr(7, bar - 7);
    const std::string_view name = command.substr(bar + 1);
    // A component that was not registered has no commands at all.
    if ((group == "opener" || group == "updater") && !ctx_.plugins.contains(std::string(group)))
        return Reply::reject(not_found_text(command));
    // Arguments sent as bytes have no keys; as a null value they make text_arg and paths_arg find
    // nothing.
    const Json& a = args.bytes ? Json() : args.value;

    std::optional<Reply> reply;
    // A failure inside fails the call like any command's; the library's own
    // text (paths, errno wording) is not the page's business.
    try {
        if (group == "app") reply = app(name, a);
        else if (group == "path") reply = path(name, a);
        else if (group == "opener") reply = opener(name, a);
        else if (group == "updater") reply = updater(name, a);
        else if ((group == "window" || group == "webview") && window_) reply = window_->call(group, name, a);
    } catch (...) {
        return Reply::reject(fmt::format("Command {} failed", command));
    }
    // Still empty when no branch matched, when there is no window, or when the group does not know
    // the name.
    if (reply) return *reply;
    return Reply::reject(fmt::format("Command {} is not available in this shell", command));
}

std::optional<Reply> Builtins::app(std::string_view command, const Json&) {
    const Identity& id = ctx_.config.identity;
    if (command == "name") return resolve_json(id.product_name);
    if (command == "version") return resolve_json(id.version);
    if (command == "identifier") return resolve_json(id.identifier);
    if (command == "shell_version") return resolve_json(id.version);
    if (command == "supports_multiple_windows") return resolve_json(false);
    if (command == "bundle_type") return resolve_json(nullptr);  // not installed from a bundle
    return std::nullopt;
}

std::optional<Reply> Builtins::path(std::string_view command, const Json& args) {
    if (command == "join" || command == "resolve") {
        fs::path out;
        if (command == "resolve") {
            std::error_code ec;
            out = fs::current_path(ec);
            if (ec) return Reply::reject("The working folder is not available");
        }
        // An absolute entry replaces what was gathered before it: a, /b, c gives /b/c.
        for (const auto& p : paths_arg(args)) out /= p;
        // Only resolve folds the dots. In the working folder /w, the paths a and ../b give a/../b
        // from join and /w/b from resolve.
        return resolve_json((command == "resolve" ? out.lexically_normal() : out).string());
    }
    if (command == "resolve_directory") {
        auto dir = text_arg(args, "directory");
        if (!dir) return missing(command, "directory");
        auto base = base_directory(*dir, ctx_.config.identity.identifier);
        if (!base) return Reply::reject(fmt::format("unknown base directory {}", *dir));
        if (auto rest = text_arg(args, "path")) *base /= *rest;
        return resolve_json(base->lexically_normal().string());
    }
    // The commands below share this argument, so even an unknown name is first rejected for a
    // missing path.
    auto p = text_arg(args, "path");
    if (!p) return missing(command, "path");
    const fs::path path(*p);
    if (command == "normalize") return resolve_json(path.lexically_normal().string());
    if (command == "is_absolute") return resolve_json(path.is_absolute());
    if (command == "dirname") {
        if (!path.has_parent_path()) return Reply::reject("path has no parent");
        return resolve_json(path.parent_path().string());
    }
    if (command == "extname") {
        if (!path.has_extension()) return Reply::reject("path has no extension");
        // The extension comes with its dot, which is cut off: a.tar.gz gives gz.
        return resolve_json(path.extension().string().substr(1));
    }
    if (command == "basename") {
        std::string name = path.filename().string();
        // The ending is compared as sent, dot included: report.csv with .csv gives report, with
        // csv it gives "report.".
        if (auto ext = text_arg(args, "ext"); ext && name.ends_with(*ext)) name.resize(name.size() - ext->size());
        return resolve_json(name);
    }
    return std::nullopt;
}

std::optional<Reply> Builtins::opener(std::string_view command, const Json& args) {
    if (command != "open_url") return std::nullopt;
    // The grant gives the opener no address scope, so no address may open.
    auto url = text_arg(args, "url").value_or("");
    return Reply::reject(fmt::format("Not allowed to open url {}", url));
}

std::optional<Reply> Builtins::updater(std::string_view, const Json&) {
    // The checker is configured but never started: the key is a placeholder.
    return Reply::reject("The update checker is not enabled in this build");
}

}  // namespace corvello::shell
