/*
 * Turns the compiled-in JSON texts into the AppContext that the shell reads. build_app_context
 * parses the configuration, resolves the grants from the capability text, and points at the icon
 * and the files without copying them.
 */
#include "shell/config.hpp"

#include <stdexcept>

namespace corvello::shell {

using nlohmann::json;

AppConfig parse_app_config(const std::string& json_text) {
    const json j = json::parse(json_text);
    AppConfig c;
    // Read with at(), a missing key throws and ends the start; those read with value() have a
    // default instead.
    c.identity.product_name = j.at("productName").get<std::string>();
    c.identity.version = j.at("version").get<std::string>();
    c.identity.identifier = j.at("identifier").get<std::string>();
    c.identity.description = j.value("description", "");
    c.identity.authors = j.value("authors", std::vector<std::string>{});
    for (const auto& w : j.at("windows")) {
        WindowConfig wc;
        wc.label = w.value("label", "main");
        wc.url = w.value("url", "index.html");
        // A window without a title takes the product name, so the identity has to be read before
        // the windows.
        wc.title = w.value("title", c.identity.product_name);
        wc.width = w.value("width", 800);
        wc.height = w.value("height", 600);
        wc.min_width = w.value("minWidth", 0);
        wc.min_height = w.value("minHeight", 0);
        wc.maximized = w.value("maximized", false);
        c.windows.push_back(std::move(wc));
    }
    c.plugins = j.value("plugins", json::object());
    // The checker takes `endpoints` and `pubkey` and skips keys it does not know.
    if (auto u = c.plugins.find("updater"); u != c.plugins.end()) {
        c.updater.active = u->value("active", false);
        c.updater.dialog = u->value("dialog", false);
        c.updater.endpoints = u->at("endpoints").get<std::vector<std::string>>();
        c.updater.pubkey = u->at("pubkey").get<std::string>();
        for (const auto& e : c.updater.endpoints)
            if (!e.starts_with("https://")) throw std::runtime_error("update endpoint is not an https address: " + e);
    }
    return c;
}

AppContext build_app_context() {
    AppContext ctx;
    ctx.config = parse_app_config(kAppConfigJson);
    const json capability = json::parse(kMainCapabilityJson);
    const auto permissions = capability.at("permissions").get<std::vector<std::string>>();
    const auto windows = capability.at("windows").get<std::vector<std::string>>();
    ctx.grants = resolve_grants(permissions, windows);
    // A view of the 4096 constant bytes, 32 x 32 x 4; they live as long as the program.
    ctx.icon.rgba = std::span<const std::uint8_t>(kWindowIconRgba, sizeof kWindowIconRgba);
    ctx.assets = &compiled_assets();
    return ctx;
}

}  // namespace corvello::shell
