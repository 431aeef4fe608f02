/*
 * Unpacks a page's message into a command with arguments, routes a call to the built-ins or the
 * handler, and wraps the Reply as JSON text.
 */
#include "shell/bridge.hpp"

namespace corvello::shell {

Reply route_call(Builtins& builtins, const CommandHandler& handler, std::string_view command,
                 const CallArgs& args, const CallSource& source) {
    if (!source.app_page) return Reply::reject(acl_refusal(command));
    if (is_builtin(command)) return builtins.call(command, args, source.window_label, source.app_page);
    return handler(command, args);
}

CallArgs call_args(Json value) {
    // Read before the move, which leaves value without its array.
    const bool bytes = value.is_array();
    return CallArgs{std::move(value), bytes};
}

std::optional<Message> parse_message(std::string_view text) {
    // The arguments sit one level inside the message.
    ParsedJson parsed = parse_json_bounded(text, kMaxArgumentDepth + 1);
    // Tested ahead of ok() so that this case is not lost as nullopt; cmd stays empty here, so look
    // at too_deep first.
    if (parsed.fault == ParsedJson::Fault::too_deep) return Message{.too_deep = true};
    Json& j = parsed.value;
    if (!parsed.ok() || !j.is_object()) return std::nullopt;
    auto cmd = j.find("cmd");
    if (cmd == j.end() || !cmd->is_string()) return std::nullopt;
    Message m;
    m.cmd = cmd->get<std::string>();
    auto args = j.find("args");
    m.args = call_args(args == j.end() ? Json() : std::move(*args));
    auto token = j.find("token");
    // A token that is not a string is ignored, and the message still counts.
    if (token != j.end() && token->is_string()) m.args.session = token->get<std::string>();
    return m;
}

std::string reply_envelope(const Reply& reply) {
    // The text is spliced in unescaped, so it must already be JSON.
    if (reply.ok) return "{\"ok\":true,\"result\":" + reply.text + "}";
    return "{\"ok\":false,\"error\":" + reply.rejection_json() + "}";
}

}  // namespace corvello::shell
