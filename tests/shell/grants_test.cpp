// The grants of the built-in commands, the built-in answers that need no
// window, and the routing of calls by who made them.
#include "shell/bridge.hpp"
#include "shell/config.hpp"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace corvello::shell {
namespace {

// Checks which built-in commands a page may call, what those commands answer without a window, and
// how the compiled-in configuration is read. The fixture builds a new application context for each
// test and sends commands through a Builtins object with a null window. A call meets the grants
// first, then the check that its component is registered, then the command's own rules, so the
// refusal text tells which stage stopped it. The remaining tests call the parser, the permission
// resolver and the glob matcher directly.
class GrantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = build_app_context();
        // Without these two names the granted opener and updater commands would be answered with
        // "not found".
        ctx.plugins = {"opener", "updater"};
    }
    // Calls as the main window's local page unless told otherwise. Each call makes a new Builtins,
    // so a change made to ctx beforehand counts.
    Reply builtin(std::string_view command, Json args = Json::object(), std::string_view window = "main",
                  bool local = true) {
        Builtins b(ctx, nullptr);
        return b.call(command, CallArgs{std::move(args), false}, window, local);
    }
    AppContext ctx;
};

TEST_F(GrantsTest, ResolvedTableHoldsTheMainWindowsCommands) {
    EXPECT_EQ(ctx.grants.allowed.size(), 97u);
    EXPECT_TRUE(ctx.grants.denied.empty());
    std::map<std::string, int> per_group;
    for (const auto& [name, grants] : ctx.grants.allowed) {
        ASSERT_EQ(grants.size(), 1u) << name;
        EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
        EXPECT_TRUE(grants[0].local_pages_only);
        std::smatch m;
        // The first capture is the group, so plugin:window|title counts under "window".
        ASSERT_TRUE(std::regex_match(name, m, std::regex(R"(plugin:([a-z]+)\|[a-z_]+)"))) << name;
        ++per_group[m[1]];
    }
    // These counts and the total above change together: 8 + 4 + 5 + 22 + 1 + 8 + 1 + 12 + 4 + 4 +
    // 28 = 97.
    const std::map<std::string, int> expected = {{"app", 8},  {"event", 4},  {"image", 5}, {"menu", 22},
                                                  {"opener", 1}, {"path", 8}, {"resources", 1}, {"tray", 12},
                                                  {"updater", 4}, {"webview", 4}, {"window", 28}};
    EXPECT_EQ(per_group, expected);
}

TEST_F(GrantsTest, GrantedAndRefusedCommands) {
    const std::pair<const char*, bool> cases[] = {
        {"plugin:window|title", true},
        {"plugin:window|internal_toggle_maximize", true},
        {"plugin:window|is_maximized", true},
        {"plugin:opener|open_url", true},
        {"plugin:updater|check", true},
        {"plugin:updater|download_and_install", true},
        {"plugin:app|version", true},
        {"plugin:menu|popup", true},
        {"plugin:webview|internal_toggle_devtools", true},
        {"plugin:window|set_title", false},
        {"plugin:window|close", false},
        {"plugin:window|start_dragging", false},
        {"plugin:window|maximize", false},
        {"plugin:webview|print", false},
        {"plugin:opener|open_path", false},
        {"plugin:opener|reveal_item_in_dir", false},
        {"plugin:app|app_hide", false},
        {"plugin:fs|read_file", false},  // a group nobody registered
        {"plugin:window|TITLE", false},  // names match byte for byte
        {"plugin:window|title ", false},
    };
    for (const auto& [command, granted] : cases) {
        EXPECT_EQ(ctx.grants.allows(command, "main", true), granted) << command;
        // A refusal is checked in the table and again through a real call. Granted names stop at
        // the table, since a command such as the window title cannot be answered with a null
        // window.
        if (!granted) {
            EXPECT_EQ(builtin(command).text, "Command " + std::string(command) + " not allowed by ACL");
        }
    }
}

TEST_F(GrantsTest, OnlyTheMainWindowsOwnPagesGetBuiltInCommands) {
    EXPECT_TRUE(ctx.grants.allows("plugin:window|title", "main", true));
    EXPECT_FALSE(ctx.grants.allows("plugin:window|title", "main", false));
    EXPECT_FALSE(ctx.grants.allows("plugin:window|title", "other", true));
    EXPECT_FALSE(ctx.grants.allows("plugin:window|title", "main2", true));
    // The same command answers the main window in IdentityAndPathCommandsAnswer, so the label
    // alone causes this refusal.
    const Reply other = builtin("plugin:app|version", Json::object(), "settings");
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.text, "Command plugin:app|version not allowed by ACL");
}

TEST_F(GrantsTest, OpenUrlRefusesEveryAddress) {
    for (const char* url : {"https://example.com/", "http://127.0.0.1/", "mailto:a@b.c", "tel:+911234567890",
                            "file:///etc/passwd", "corvello://localhost/index.html", ""}) {
        // The command itself is granted, so the call passes the grants and is refused by the
        // opener's own check of the address, which has its own text.
        const Reply r = builtin("plugin:opener|open_url", {{"url", url}});
        EXPECT_FALSE(r.ok) << url;
        EXPECT_NE(r.text.find("Not allowed to open url"), std::string::npos) << r.text;
    }
}

TEST_F(GrantsTest, IdentityAndPathCommandsAnswer) {
    // Answers are JSON text and are parsed before comparing: the version is a quoted string there,
    // and is_absolute gives a JSON boolean.
    EXPECT_EQ(Json::parse(builtin("plugin:app|version").text), "1.0.0");
    EXPECT_EQ(Json::parse(builtin("plugin:app|name").text), "Corvello");
    EXPECT_EQ(Json::parse(builtin("plugin:app|identifier").text), "com.corvello.desktop");
    EXPECT_EQ(Json::parse(builtin("plugin:path|join", {{"paths", {"a", "b", "c.txt"}}}).text), "a/b/c.txt");
    EXPECT_EQ(Json::parse(builtin("plugin:path|normalize", {{"path", "/a/./b/../c"}}).text), "/a/c");
    // The given ext is cut from the end, so report.csv becomes report; extname below returns the
    // ending without its dot.
    EXPECT_EQ(Json::parse(builtin("plugin:path|basename", {{"path", "/x/report.csv"}, {"ext", ".csv"}}).text),
              "report");
    EXPECT_EQ(Json::parse(builtin("plugin:path|extname", {{"path", "/x/report.csv"}}).text), "csv");
    EXPECT_EQ(Json::parse(builtin("plugin:path|is_absolute", {{"path", "x/y"}}).text), false);
    EXPECT_FALSE(builtin("plugin:path|dirname", Json::object()).ok);
}

TEST_F(GrantsTest, GrantedCommandsWithoutAWindowOrAShellFeatureAreRefusedPlainly) {
    for (const char* command : {"plugin:window|title", "plugin:updater|check", "plugin:menu|new",
                                "plugin:event|listen", "plugin:tray|new"}) {
        const Reply r = builtin(command);
        EXPECT_FALSE(r.ok) << command;
        EXPECT_EQ(r.text.find("not allowed by ACL"), std::string::npos) << r.text;
    }
}

TEST_F(GrantsTest, ComponentsThatWereNotRegisteredHaveNoCommands) {
    // Only the component list is emptied. The grants stay, so both calls pass them and then find
    // no component; the address is not judged, or the opener's own refusal would appear.
    ctx.plugins.clear();
    EXPECT_EQ(builtin("plugin:opener|open_url", {{"url", "https://example.com"}}).text,
              "Command plugin:opener|open_url not found");
    EXPECT_EQ(builtin("plugin:updater|check").text, "Command plugin:updater|check not found");
}

TEST_F(GrantsTest, RoutingChecksTheCallerFirst) {
    Builtins builtins(ctx, nullptr);
    int handled = 0;
    CommandHandler handler = [&](std::string_view, const CallArgs&) {
        ++handled;
        return Reply::resolve("42");
    };
    const CallArgs none{Json::object(), false};
    // The application's own commands ignore the grants...
    EXPECT_EQ(route_call(builtins, handler, "settings_get_all", none, {true, "main"}).text, "42");
    EXPECT_EQ(route_call(builtins, handler, "settings_get_all", none, {true, "other"}).text, "42");
    // ...but a page from elsewhere reaches nothing.
    const Reply foreign = route_call(builtins, handler, "settings_get_all", none, {false, "main"});
    EXPECT_FALSE(foreign.ok);
    EXPECT_EQ(foreign.text, "Command settings_get_all not allowed by ACL");
    EXPECT_EQ(route_call(builtins, handler, "plugin:app|version", none, {false, "main"}).text,
              "Command plugin:app|version not allowed by ACL");
    // The two local calls reached the handler. The two from elsewhere were refused before it, or
    // the count would be higher.
    EXPECT_EQ(handled, 2);
}

TEST(AppConfig, CompiledInValues) {
    const AppConfig c = parse_app_config(kAppConfigJson);
    EXPECT_EQ(c.identity.product_name, "Corvello");
    EXPECT_EQ(c.identity.version, "1.0.0");
    EXPECT_EQ(c.identity.identifier, "com.corvello.desktop");
    ASSERT_EQ(c.windows.size(), 1u);
    const WindowConfig& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Corvello");
    EXPECT_EQ(std::tuple(w.width, w.height, w.min_width, w.min_height, w.maximized),
              std::tuple(1280, 800, 1024, 700, true));

    // The update checker: one https template, a placeholder key, never started.
    ASSERT_EQ(c.updater.endpoints.size(), 1u);
    // The whole address has to fit. The doubled braces are escaped because the placeholders must
    // still stand in the text, not yet filled in.
    EXPECT_TRUE(std::regex_match(
        c.updater.endpoints[0],
        std::regex(R"(https://[^/]+/app-version/updates/[^/]+/\{\{target\}\}-\{\{arch\}\}/\{\{current_version\}\})")));
    EXPECT_TRUE(std::regex_match(c.updater.pubkey, std::regex("[A-Z_]{37}")));
    EXPECT_TRUE(c.updater.active);
    EXPECT_TRUE(c.updater.dialog);
}

TEST(AppConfig, MalformedConfigurationsAreRefused) {
    // Any exception passes. The inputs are cut-off JSON, a configuration without productName, and
    // one with a plain http update endpoint.
    EXPECT_ANY_THROW(parse_app_config("{"));
    EXPECT_ANY_THROW(parse_app_config(R"({"version":"1.0.0","identifier":"x","windows":[]})"));
    EXPECT_ANY_THROW(parse_app_config(
        R"({"productName":"C","version":"1","identifier":"x","windows":[],
            "plugins":{"updater":{"endpoints":["http://plain.example/x"],"pubkey":"K"}}})"));
}

TEST(ResolveGrants, UnknownPermissionsAreRefused) {
    const std::vector<std::string> windows = {"main"};
    // Each name goes in alone, so it must cause the refusal by itself: an unknown group under
    // core, an unknown permission in the known opener group, an unknown group, and a word without
    // a colon.
    for (const char* p : {"core:nothing:default", "opener:allow-fly", "fs:default", "nonsense"}) {
        const std::vector<std::string> permissions = {p};
        EXPECT_ANY_THROW(resolve_grants(permissions, windows)) << p;
    }
}

TEST(GlobMatch, Patterns) {
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_TRUE(glob_match("main*", "main2"));
    EXPECT_TRUE(glob_match("*", ""));
    EXPECT_TRUE(glob_match("m?in", "main"));
    // The question mark takes exactly one character: here it takes the "n", and "in" is left with
    // nothing to match.
    EXPECT_FALSE(glob_match("m?in", "mn"));
}

}  // namespace
}  // namespace corvello::shell
