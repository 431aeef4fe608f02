#pragma once
// The shell's built-in commands ("plugin:<group>|<command>"), checked
// against the permission grants before anything runs.
#include "dispatch/registry.hpp"
#include "shell/config.hpp"

#include <optional>
#include <string_view>

namespace corvello::shell {

// What the native window answers; the browser bridge has none.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    // The answer of a window or web-view command, or nullopt when this
    // window cannot carry it out.
    virtual std::optional<Reply> call(std::string_view group, std::string_view command, const Json& args) = 0;
};

// "Command {} not allowed by ACL".
std::string acl_refusal(std::string_view command);

bool is_builtin(std::string_view command);

class Builtins {
public:
    Builtins(const AppContext& context, WindowPort* window) : ctx_(context), window_(window) {}

    // A call from a page of the window `window_label`; `local_page` tells
    // whether the page is one of the application's own.
    Reply call(std::string_view command, const CallArgs& args, std::string_view window_label, bool local_page);

private:
    std::optional<Reply> app(std::string_view command, const Json& args);
    std::optional<Reply> path(std::string_view command, const Json& args);
    std::optional<Reply> opener(std::string_view command, const Json& args);
    std::optional<Reply> updater(std::string_view command, const Json& args);

    const AppContext& ctx_;
    WindowPort* window_;
};

}  // namespace corvello::shell
