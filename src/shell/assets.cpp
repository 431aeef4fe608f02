/*
 * Finds the compiled-in entry for a request path, unpacks its Brotli bytes and names its media
 * type. find_asset builds candidate keys and tries them in turn through find_exact's binary
 * search. The media type should be asked for the found entry's key, not the requested path, since
 * a fallback may have picked another file.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace corvello::shell {

const Asset* AssetTable::find_exact(std::string_view key) const {
    // Relies on files being sorted by key; an entry out of order could be missed.
    auto it = std::lower_bound(files.begin(), files.end(), key,
                               [](const Asset& a, std::string_view k) { return a.key < k; });
    return it != files.end() && it->key == key ? &*it : nullptr;
}

const Asset* find_asset(const AssetTable& table, std::string_view request_path) {
    std::string path(request_path);
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (path.empty()) path = "index.html";
    const std::string key = "/" + path;
    // For "/about/" the tries are /about, /about.html, /about/index.html and /index.html, so an
    // unknown path gets the start page, and null means the table lacks even that.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")})
        if (const Asset* a = table.find_exact(candidate)) return a;
    return nullptr;
}

std::optional<std::string> decompress(const Asset& asset) {
    std::string out(asset.size, '\0');
    // Goes in as the room available and comes back as the bytes written: too small a size fails
    // the decode, too large a one leaves decoded short of it.
    std::size_t decoded = out.size();
    auto result = BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
    return out;
}

std::string_view media_type(std::string_view key) {
    auto dot = key.rfind('.');
    auto slash = key.rfind('/');
    // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext(key.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {"html", "text/html"},          {"htm", "text/html"},
        {"js", "text/javascript"},      {"mjs", "text/javascript"},
        {"css", "text/css"},            {"json", "application/json"},
        {"svg", "image/svg+xml"},       {"png", "image/png"},
        {"jpg", "image/jpeg"},          {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},           {"webp", "image/webp"},
        {"ico", "image/vnd.microsoft.icon"}, {"woff", "font/woff"},
        {"woff2", "font/woff2"},        {"ttf", "font/ttf"},
        {"txt", "text/plain"},          {"map", "application/json"},
        {"wasm", "application/wasm"},
    };
    for (const auto& [e, type] : types)
        if (e == ext) return type;
    return "application/octet-stream";
}

}  // namespace corvello::shell
