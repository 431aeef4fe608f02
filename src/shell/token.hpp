#pragma once
// The browser bridge's per-launch secret.
#include <string>
#include <string_view>

namespace corvello::shell {

// 32 random bytes from the kernel, as 64 lower-case hex digits.
std::string random_token();

// Equality whose time does not depend on where the texts differ.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace corvello::shell
