#pragma once
// The rule for sign-in names: at most 64 characters, counted as Unicode code
// points (a Hindi letter or an emoji is one). Names compare byte for byte, so
// the bound is also one on what the sign-in throttle and the users table hold.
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
