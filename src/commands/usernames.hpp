#pragma once
// The rule for sign-in names: at most 64 characters, counted as Unicode code
// points (a Hindi letter or an emoji is one), for every name made from now on.
// Older data may hold a longer name: it still signs in, so sign-in looks up
// any name as it came (names compare byte for byte).
#include "commands/text.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace corvello::commands {

inline constexpr std::size_t kMaxUsernameChars = 64;
inline constexpr const char* kUsernameTooLong = "Username must be at most 64 characters";

inline bool username_fits(std::string_view username) {
    // A text of 64 code points has at most 256 bytes; a longer one is never
    // walked through.
    return username.size() <= 4 * kMaxUsernameChars && count_code_points(username) <= kMaxUsernameChars;
}

// The refusal text for a name over the bound, or nullopt.
inline std::optional<std::string> username_rule_refusal(std::string_view username) {
    if (username_fits(username)) return std::nullopt;
    return std::string(kUsernameTooLong);
}

}  // namespace corvello::commands
