// The web view's messages: hostile texts are refused, arrays are bytes, and
// the envelope carries a plain string on rejection, or the refusal's object
// when it has a reason.
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

namespace corvello::shell {
namespace {

TEST(ParseMessage, RefusesWhatIsNotACall) {
    for (const char* text : {"", "not json", "[]", "\"settings_get\"", "42", "null", "{}", R"({"cmd":5})",
                             R"({"cmd":null})", R"({"args":{}})", R"({"cmd":"x")", "{\"cmd\":\"a\"}garbage"}) {
        EXPECT_FALSE(parse_message(text)) << text;
    }
}

TEST(ParseMessage, ReadsCommandAndArguments) {
    auto m = parse_message(R"({"cmd":"settings_get","args":{"key":"k"}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cmd, "settings_get");
    EXPECT_FALSE(m->args.bytes);
    EXPECT_EQ(m->args.value, Json({{"key", "k"}}));

    auto bytes = parse_message(R"({"cmd":"x","args":[1,2,3]})");
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->args.bytes);

    auto none = parse_message(R"({"cmd":"x"})");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->args.value.is_null());
    EXPECT_FALSE(none->args.bytes);
}

// `depth` arrays inside one another, or objects when `objects`.
std::string nested(std::size_t depth, bool objects = false) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
    text += objects ? "1" : "";
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
}

// Arguments nest at most 64 deep; deeper ones are flagged before a value of
// that depth is built (100,000 deep once crashed the process on copying).
TEST(ParseMessage, ArgumentsNestedTooDeeplyAreFlagged) {
    struct Case {
        const char* what;
        std::string args;
        bool too_deep;
    };
    const Case cases[] = {
        {"64 deep", "{\"items\":" + nested(63) + "}", false},
        {"65 deep", "{\"items\":" + nested(64) + "}", true},
        {"100,000 arrays", "{\"items\":" + nested(100'000) + "}", true},
        {"100,000 objects", "{\"items\":" + nested(100'000, true) + "}", true},
        {"deep and cut off", "{\"items\":" + std::string(100'000, '['), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = parse_message(R"({"cmd":"sales_returns_create","args":)" + c.args + "}");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->too_deep, c.too_deep);
        if (!c.too_deep) {
            EXPECT_EQ(m->args.value.dump(), Json::parse(c.args).dump());
        }
    }
}

TEST(ReplyEnvelope, ResultsAndRejections) {
    EXPECT_EQ(reply_envelope(Reply::resolve("null")), R"({"ok":true,"result":null})");
    EXPECT_EQ(reply_envelope(Reply::resolve(R"({"b":1,"a":[2]})")), R"({"ok":true,"result":{"b":1,"a":[2]}})");
    const std::string hostile = "quote \" backslash \\ newline \n and </script> \xE2\x82\xB9";
    const Json parsed = Json::parse(reply_envelope(Reply::reject(hostile)));
    EXPECT_EQ(parsed["ok"], false);
    ASSERT_TRUE(parsed["error"].is_string());
    EXPECT_EQ(parsed["error"], hostile);

    const Json charged = Json::parse(reply_envelope(Reply::reject(fail_because("charged", hostile, "INV-0009"))));
    EXPECT_EQ(charged, Json({{"ok", false},
                             {"error", {{"message", hostile}, {"reason", "charged"}, {"invoice_number", "INV-0009"}}}}));
}

}  // namespace
}  // namespace corvello::shell
