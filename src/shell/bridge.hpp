#pragma once
// What both bridges share: routing a call to the built-in commands or to the
// application's command handler, and the web view's message format.
#include "dispatch/arguments.hpp"
#include "dispatch/registry.hpp"
#include "shell/builtins.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvello::shell {

// The application's command handler (the dispatcher, once the database is open).
using CommandHandler = std::function<Reply(std::string_view command, const CallArgs& args)>;

// Which page and window a call came from (the signed-in user travels in
// CallArgs::session).
struct CallSource {
    bool app_page = false;      // the page came from the compiled-in files
    std::string window_label;   // "main"
};

// Calls from a foreign page are refused before anything runs; built-in
// commands go through the grants; everything else goes to the handler.
Reply route_call(Builtins& builtins, const CommandHandler& handler, std::string_view command,
                 const CallArgs& args, const CallSource& source);

// A message of the page: the JSON text {"cmd": "...", "args": ..., "token": "..."},
// the token being the page's session token (absent before sign-in).
struct Message {
    std::string cmd;
    CallArgs args;
    bool too_deep = false;  // nested deeper than arguments may be: answer kTooDeep
};

// The message, or nullopt when the text is not one.
std::optional<Message> parse_message(std::string_view text);

// The arguments of a call as the bridges deliver them: an array is a bytes
// payload, anything else a JSON value.
CallArgs call_args(Json value);

// The text the page's promise resolves with:
// {"ok":true,"result":<json>} or {"ok":false,"error":"<text>"}.
std::string reply_envelope(const Reply& reply);

}  // namespace corvello::shell
