#pragma once
// The permission grants of the shell's built-in commands
// ("plugin:<group>|<command>"): the shell's own manifests of what each group
// offers, and the grant of the application configuration resolved into a
// table of allowed commands.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvello::shell {

// One group's commands and which of them its `default` set holds.
struct PermissionManifest {
    std::string key;  // "core:window", "opener", "updater", ...
    std::vector<std::string> commands;
    std::vector<std::string> default_set;
};

// The manifests the shell carries, keyed as in permission names.
const std::vector<PermissionManifest>& permission_manifests();

struct Grant {
    bool local_pages_only = true;            // the application's own pages, no remote address
    std::vector<std::string> windows;        // glob patterns of window labels
    std::vector<std::string> webviews;       // none
};

struct GrantTable {
    std::map<std::string, std::vector<Grant>> allowed;  // full command name -> grants
    std::map<std::string, std::vector<Grant>> denied;   // empty: no deny rule is in force

    // Whether a page of the given window, from the application's own origin,
    // may call this built-in command.
    bool allows(std::string_view command, std::string_view window_label, bool local_page) const;
};

// Resolves a capability's permission names ("core:default",
// "opener:allow-open-url", "updater:default") for the given windows.
// Throws std::runtime_error for a permission no manifest defines.
GrantTable resolve_grants(std::span<const std::string> permissions, std::span<const std::string> windows);

// The full name the page uses: "plugin:" + group + "|" + command.
std::string builtin_name(std::string_view group, std::string_view command);

// Whether a window label matches a glob pattern (* and ? wildcards).
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace corvello::shell
