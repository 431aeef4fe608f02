#pragma once
// The compiled-in user-interface files: Brotli-compressed bytes keyed by
// path ("/index.html", "/assets/index-<hash>.js"), generated at build time.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvello::shell {

struct Asset {
    std::string_view key;                    // "/" + path below the build output
    std::span<const unsigned char> brotli;  // compressed content
    std::size_t size = 0;                    // uncompressed size
};

struct AssetTable {
    std::span<const Asset> files;                // sorted by key
    std::span<const std::string_view> script_hashes;  // 'sha256-...' of each script
    // Inline-script hashes per page: the page has no inline script, so none.

    const Asset* find_exact(std::string_view key) const;
};

// The table compiled into this program.
const AssetTable& compiled_assets();

// The lookup of a requested path: the path itself (empty means index.html),
// the path + ".html", the path + "/index.html", and finally index.html.
const Asset* find_asset(const AssetTable& table, std::string_view request_path);

// The uncompressed content; nullopt when the bytes do not decode.
std::optional<std::string> decompress(const Asset& asset);

// The media type that the key's extension names.
std::string_view media_type(std::string_view key);

}  // namespace corvello::shell
