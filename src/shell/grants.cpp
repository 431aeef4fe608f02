/*
 * Turns permission names into the table that decides whether a page may call a built-in command.
 * resolve_grants expands each name through commands_of, which looks it up in the manifests and
 * yields full names in builtin_name's format. GrantTable::allows later searches by that same full
 * name, so a command passed to it must be spelled exactly that way. A name that no manifest
 * defines ends the resolution with an exception instead of being skipped.
 */
#include "shell/grants.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace corvello::shell {

namespace {

using Names = std::vector<std::string>;

Names concat(const Names& a, const Names& b) {
    Names out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Built-in groups: the default set, then what the group offers beyond it.
PermissionManifest core_group(std::string group, Names defaults, Names others = {}) {
    // The defaults go in twice, as the head of the full command list and as the default set, so a
    // default command can also be granted singly by its allow- name.
    return {"core:" + std::move(group), concat(defaults, others), defaults};
}

// Keys made by core_group carry the core: prefix that core:default selects on. The opener and
// updater keys have no prefix, so they need permissions of their own.
std::vector<PermissionManifest> build_manifests() {
    std::vector<PermissionManifest> m;
    m.push_back(core_group("app",
                           {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                            "supports_multiple_windows", "version", "shell_version"},
                           {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
                            "remove_data_store", "set_app_theme", "set_dock_visibility"}));
    // Without a second list the default set is the whole group, so core:event:default grants all
    // it offers.
    m.push_back(core_group("event", {"emit", "emit_to", "listen", "unlisten"}));
    m.push_back(core_group("image", {"from_bytes", "from_path", "new", "rgba", "size"}));
    m.push_back(core_group(
        "menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                 "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                 "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                 "set_text", "text"}));
    m.push_back(core_group("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                                    "resolve_directory"}));
    m.push_back(core_group("resources", {"close"}));
    m.push_back(core_group("tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                                    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                                    "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}));
    m.push_back(core_group(
        "webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
        {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
         "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus", "set_webview_position",
         "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_show"}));
    m.push_back(core_group(
        "window",
        {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
         "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
         "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
         "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
         "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"},
        {"center", "close", "create", "destroy", "hide", "maximize", "minimize", "request_user_attention",
         "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count",
         "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon",
         "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus",
         "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
         "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
         "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
         "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
         "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "toggle_maximize",
         "unmaximize", "unminimize"}));
    // The URL opener: its default set would add the address scope below.
    m.push_back({"opener", {"open_url", "open_path", "reveal_item_in_dir"}, {"open_url", "reveal_item_in_dir"}});
    // Both lists are equal: updater:default leaves nothing to grant singly.
    m.push_back({"updater",
                 {"check", "download", "download_and_install", "install"},
                 {"check", "download", "download_and_install", "install"}});
    return m;
}

// Needs the exact key and gives nullptr when there is none. The pointer stays usable because it
// points into the static list behind permission_manifests, which is not changed once built.
const PermissionManifest* find_manifest(std::string_view key) {
    for (const auto& m : permission_manifests())
        if (m.key == key) return &m;
    return nullptr;
}

// The group part of a manifest key: "core:window" -> "window".
std::string group_of(const PermissionManifest& m) {
    auto colon = m.key.find(':');
    // A key without a colon, such as opener, is its own group name.
    return colon == std::string::npos ? m.key : m.key.substr(colon + 1);
}

// The commands one permission name allows: "<manifest>:default",
// "<manifest>:allow-<command>", or "core:default" for every built-in group.
Names commands_of(const std::string& permission) {
    Names out;
    // Has to come before the split below, which would look for a manifest with the key "core" and
    // throw.
    if (permission == "core:default") {
        for (const auto& m : permission_manifests())
            if (m.key.starts_with("core:"))
                for (const auto& c : m.default_set) out.push_back(builtin_name(group_of(m), c));
        return out;
    }
    // Splits at the last colon because built-in keys contain one themselves:
    // core:window:allow-set-title gives the key core:window and the rest allow-set-title.
    auto sep = permission.rfind(':');
    if (sep == std::string::npos) throw std::runtime_error(fmt::format("unknown permission {}", permission));
    const PermissionManifest* m = find_manifest(permission.substr(0, sep));
    std::string rest = permission.substr(sep + 1);
    if (!m) throw std::runtime_error(fmt::format("unknown permission {}", permission));
    if (rest == "default") {
        for (const auto& c : m->default_set) out.push_back(builtin_name(group_of(*m), c));
        return out;
    }
    if (rest.starts_with("allow-")) {
        // Permission names have hyphens where commands have underscores: allow-open-url loses its
        // first six characters, and open-url becomes open_url.
        std::string command = rest.substr(6);
        for (char& ch : command)
            if (ch == '-') ch = '_';
        // Searches the full list, not the default set, so opener:allow-open-path works although
        // opener:default leaves open_path out.
        for (const auto& c : m->commands)
            if (c == command) return {builtin_name(group_of(*m), c)};
    }
    // Reached when the command after allow- is not in the group, or when the ending is neither
    // default nor an allow- name.
    throw std::runtime_error(fmt::format("unknown permission {}", permission));
}

}  // namespace

const std::vector<PermissionManifest>& permission_manifests() {
    // Built on the first call and shared from then on; C++ makes this initialization run once even
    // with several threads.
    static const std::vector<PermissionManifest> manifests = build_manifests();
    return manifests;
}

std::string builtin_name(std::string_view group, std::string_view command) {
    return fmt::format("plugin:{}|{}", group, command);
}

bool glob_match(std::string_view pattern, std::string_view text) {
    // star remembers the latest star in the pattern and mark the text position from which the rest
    // after it is being tried. With a*c against abcc, the star first takes nothing, then b, then
    // bc, and the last c completes the match.
    std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and the pattern resumes just
            // after it. Going back to earlier stars is not needed.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up here, so the pattern must be too, apart from trailing stars. An empty
    // pattern therefore matches only an empty text.
    return p == pattern.size();
}

bool GrantTable::allows(std::string_view command, std::string_view window_label, bool local_page) const {
    // A grant limited to local pages fails for a remote page whatever its window, and a grant with
    // no window patterns matches no window.
    auto matches = [&](const Grant& g) {
        if (g.local_pages_only && !local_page) return false;
        for (const auto& pattern : g.windows)
            if (glob_match(pattern, window_label)) return true;
        return false;
    };
    // Denials are checked first, so a matching one wins over a grant for the same command.
    if (auto d = denied.find(std::string(command)); d != denied.end())
        for (const auto& g : d->second)
            if (matches(g)) return false;
    auto it = allowed.find(std::string(command));
    // A command without an entry is refused.
    if (it == allowed.end()) return false;
    for (const auto& g : it->second)
        if (matches(g)) return true;
    return false;
}

GrantTable resolve_grants(std::span<const std::string> permissions, std::span<const std::string> windows) {
    GrantTable table;
    // One grant serves all the commands. It keeps the default local_pages_only of true, so the
    // resolved table lets no remote page through.
    Grant grant;
    grant.windows.assign(windows.begin(), windows.end());
    for (const auto& permission : permissions)
        for (auto& command : commands_of(permission)) {
            auto& list = table.allowed[command];
            // Overlapping permissions, such as core:default with core:window:default, name a
            // command twice. The grant would be identical, so the first is enough.
            if (list.empty()) list.push_back(grant);
        }
    return table;
}

}  // namespace corvello::shell
