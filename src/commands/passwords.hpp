#pragma once
// Password hashes: bcrypt ("$2b$", cost 10) through libxcrypt. Only the first
// 72 bytes of a password count, as bcrypt itself defines.
#include "record/outcome.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace corvello::commands {

inline constexpr const char* kPasswordTooShort = "Password must be at least 8 characters";

// The one rule wherever a password is set (setup, a new user, a changed
// password): at least 8 characters. The refusal text, or nullopt.
std::optional<std::string> password_rule_refusal(std::string_view password);

// The 60-character bcrypt text, or the hashing facility's message.
Outcome<std::string> hash_password(std::string_view password);

// Whether the password matches the stored hash; a failure when the stored
// text is not a bcrypt hash.
Outcome<bool> verify_password(std::string_view password, std::string_view stored_hash);

}  // namespace corvello::commands
