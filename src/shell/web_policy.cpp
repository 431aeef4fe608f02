/*
 * Decides by address text alone whether a page may open a popup, navigate in it or start a
 * download, and turns the name and size a page asks for into usable ones. The address checks build
 * on one prefix test against kAppOrigin and share no state. File names are filtered first, trimmed
 * next and shortened last, so the length limit applies to the characters that are really kept.
 */
#include "shell/web_policy.hpp"

#include <algorithm>
#include <cctype>

namespace corvello::shell {

namespace {

// `prefix` in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    // The size test comes first because std::equal reads prefix.size() characters of text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return std::tolower(static_cast<unsigned char>(t)) == p; });
}

std::string app_prefix(std::string_view scheme_before = {}) {
    return std::string(scheme_before) + std::string(kAppOrigin) + "/";
}

bool is_blank(std::string_view uri) { return uri.empty() || uri == "about:blank"; }

// The length of `text` cut to at most `limit` bytes without splitting a
// UTF-8 sequence.
std::size_t utf8_cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    // text[n] is the first byte left out. If it continues a character, the cut moves back to that
    // character's lead byte, which is then left out too.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

bool is_app_page(std::string_view uri) { return uri.starts_with(app_prefix()); }

bool allows_popup(std::string_view opener_uri, std::string_view target_uri) {
    return is_app_page(opener_uri) && is_blank(target_uri);
}

bool allows_popup_navigation(std::string_view target_uri) { return is_blank(target_uri); }

bool allows_download(std::string_view page_uri, std::string_view source_uri) {
    if (!is_app_page(page_uri)) return false;
    return source_uri.starts_with(app_prefix("blob:")) || starts_with_nocase(source_uri, "data:");
}

std::string safe_file_name(std::string_view suggested) {
    std::string name;
    for (char c : suggested) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) continue;
        // Compared with the last character kept, not the last one read: in "./." the slash is
        // dropped first, so the second dot goes too.
        if (c == '.' && !name.empty() && name.back() == '.') continue;  // no ".." survives
        name += c;
    }
    const auto first = name.find_first_not_of(". \t");
    name.erase(0, first == std::string::npos ? name.size() : first);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return "download";

    constexpr std::size_t kMaxName = 255;  // bytes in a file name on Linux file systems
    if (name.size() > kMaxName) {
        const auto dot = name.rfind('.');
        // An ending of at most 16 bytes, dot included, survives the cut: 300 bytes ending in
        // ".csv" become 251 bytes plus those 4. A longer one is cut like the rest.
        const std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
        name.resize(utf8_cut(name, kMaxName - ext.size()));
        name += ext;
    }
    return name;
}

WindowSize popup_size(int requested_width, int requested_height) {
    constexpr WindowSize kDefault{800, 600};
    constexpr int kMin = 100, kMax = 8192;
    // Each side is judged by itself: a request of 50 by 0 gives 100 by 600.
    auto pick = [&](int asked, int fallback) { return asked > 0 ? std::clamp(asked, kMin, kMax) : fallback; };
    return {pick(requested_width, kDefault.width), pick(requested_height, kDefault.height)};
}

}  // namespace corvello::shell
