#pragma once
// Small helpers for user-typed UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace corvello::commands {

// Whether a code point has the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace detail {

constexpr bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point that starts at `i` (valid UTF-8 assumed, as JSON text is)
// and its length in bytes.
inline std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + len > s.size()) return {b, 1};
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {c, len};
}

}  // namespace detail

// The text without Unicode white space at either end.
inline std::string trim_text(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        auto [c, len] = detail::decode_at(s, begin);
        if (!is_unicode_space(c)) break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && detail::is_continuation(static_cast<unsigned char>(s[start]))) --start;
        auto [c, len] = detail::decode_at(s, start);
        if (!is_unicode_space(c)) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

// The number of Unicode code points in a UTF-8 text.
inline std::size_t count_code_points(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char b : s)
        if (!detail::is_continuation(b)) ++n;
    return n;
}

}  // namespace corvello::commands
