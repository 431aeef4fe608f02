#include "commands/passwords.hpp"

#include "commands/text.hpp"

#include <crypt.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace corvello::commands {

namespace {

constexpr unsigned long kCost = 10;
constexpr std::size_t kMinChars = 8;
constexpr std::size_t kMaxBytes = 72;
constexpr std::size_t kHashLength = 60;

std::string facility_error(const char* fallback) {
    return errno != 0 ? std::string(std::strerror(errno)) : std::string(fallback);
}

// bcrypt reads at most 72 bytes; cutting here also keeps long input clear of
// libxcrypt's own passphrase limit.
std::string cut(std::string_view password) { return std::string(password.substr(0, kMaxBytes)); }

// The crypt interface reads the passphrase up to its first NUL byte, which
// would silently drop the bytes after it from a password that counts 72.
bool holds_nul(std::string_view counted) { return counted.find('\0') != std::string_view::npos; }

bool looks_like_bcrypt(std::string_view h) {
    return h.size() == kHashLength && h[0] == '$' && h[1] == '2' &&
           (h[2] == 'a' || h[2] == 'b' || h[2] == 'y') && h[3] == '$';
}

// The crypt text for the setting, or the facility's message.
Outcome<std::string> run_crypt(const std::string& phrase, const char* setting) {
    auto data = std::make_unique<crypt_data>();
    errno = 0;
    const char* out = crypt_rn(phrase.c_str(), setting, data.get(), sizeof(crypt_data));
    if (!out || out[0] == '*') return fail(facility_error("Password hashing failed"));
    return std::string(out);
}

bool equal_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::optional<std::string> password_rule_refusal(std::string_view password) {
    if (count_code_points(password) < kMinChars) return std::string(kPasswordTooShort);
    return std::nullopt;
}

Outcome<std::string> hash_password(std::string_view password) {
    const std::string phrase = cut(password);
    if (holds_nul(phrase)) return fail("Password must not contain a NUL character");
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    errno = 0;
    // No random bytes given: libxcrypt takes them from the system's source.
    if (!crypt_gensalt_rn("$2b$", kCost, nullptr, 0, setting, sizeof setting))
        return fail(facility_error("Could not make a password salt"));
    return run_crypt(phrase, setting);
}

Outcome<bool> verify_password(std::string_view password, std::string_view stored_hash) {
    if (!looks_like_bcrypt(stored_hash)) return fail("Invalid bcrypt hash");
    const std::string phrase = cut(password);
    // No stored hash is made from such a password, so it matches none.
    if (holds_nul(phrase)) return false;
    const std::string setting(stored_hash);
    auto computed = run_crypt(phrase, setting.c_str());
    if (!computed) return fail(computed.error());
    return equal_constant_time(*computed, stored_hash);
}

}  // namespace corvello::commands
