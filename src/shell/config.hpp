#pragma once
// The application context: the compiled-in configuration (identity, the main
// window, the update-check settings), the resolved permission grants, the
// window icon and the compiled-in files. Built once at start-up, read-only
// afterwards.
#include "shell/assets.hpp"
#include "shell/grants.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace corvello::shell {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
    std::vector<std::string> authors;
};

struct WindowConfig {
    std::string label;
    std::string url;  // below the compiled-in files
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool maximized = false;
};

// The update checker's settings; the checker is configured but never started.
struct UpdaterSettings {
    bool active = false;
    bool dialog = false;
    std::vector<std::string> endpoints;
    std::string pubkey;
};

struct AppConfig {
    Identity identity;
    std::vector<WindowConfig> windows;
    nlohmann::json plugins;  // component name -> its settings object
    UpdaterSettings updater;
};

// The window icon: 32 x 32 pixels of 8-bit RGBA.
struct Icon {
    static constexpr int kSize = 32;
    std::span<const std::uint8_t> rgba;
};

struct AppContext {
    AppConfig config;
    GrantTable grants;
    Icon icon;
    const AssetTable* assets = nullptr;
    std::set<std::string> plugins;  // groups of the registered components ("opener", "updater")
};

// Parses the compiled-in configuration text (throws on a malformed one).
AppConfig parse_app_config(const std::string& json_text);

// Builds the whole context from what is compiled in.
AppContext build_app_context();

// The compiled-in configuration texts (generated from config/).
extern const char* const kAppConfigJson;
extern const char* const kMainCapabilityJson;
extern const std::uint8_t kWindowIconRgba[4096];

}  // namespace corvello::shell
