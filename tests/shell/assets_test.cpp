// The compiled-in files: lookup order, decompression, media types, hashes.
#include "shell/assets.hpp"
#include "shell/sha256.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace corvello::shell {
namespace {

std::vector<unsigned char> brotli(const std::string& text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
    std::vector<unsigned char> out(size);
    // size goes in as the capacity of the buffer and comes back as the number of bytes written.
    // The resize below cuts off the unused tail, which would otherwise follow the stream as stray
    // bytes.
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// A small table with one entry per lookup rule.
struct FixtureTable {
    std::vector<std::string> keys = {"/about.html", "/assets/app.js", "/docs", "/guide/index.html", "/index.html"};
    std::vector<std::vector<unsigned char>> blobs;
    std::vector<Asset> files;
    AssetTable table;

    // All blobs are made before the first entry and all entries before the table is set, so no
    // vector is still growing when something is built from it. The size in an entry is that of the
    // uncompressed text.
    FixtureTable() {
        for (const auto& k : keys) blobs.push_back(brotli("content of " + k));
        for (std::size_t i = 0; i < keys.size(); ++i)
            files.push_back({keys[i], blobs[i], ("content of " + keys[i]).size()});
        table.files = files;
    }
};

TEST(AssetLookup, FollowsThePathThenHtmlThenIndexThenThePage) {
    FixtureTable f;
    const std::pair<const char*, const char*> cases[] = {
        {"", "/index.html"},                   // an empty path is the page
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/app.js", "/assets/app.js"},  // the path itself
        {"/about", "/about.html"},             // + ".html"
        {"/about.html", "/about.html"},
        {"/guide", "/guide/index.html"},       // + "/index.html"
        {"/guide/", "/guide/index.html"},
        {"/docs", "/docs"},                    // the path itself wins over the others
        {"/nothing/here", "/index.html"},      // no match: the page
        {"/assets/missing.js", "/index.html"},
        {"/ABOUT", "/index.html"},             // exact keys only
    };
    // Keys are compared as well as pointers, because an unknown path also finds something, namely
    // the page. For "/guide/" the trailing slash must not end up doubled in the key.
    for (const auto& [request, key] : cases) {
        const Asset* a = find_asset(f.table, request);
        ASSERT_NE(a, nullptr) << request;
        EXPECT_EQ(a->key, key) << request;
    }
}

TEST(AssetLookup, TableWithoutThePageFindsNothingForUnknownPaths) {
    FixtureTable f;
    // Relies on "/index.html" being the last of the fixture's keys. The table is then set again so
    // that it matches the shortened list.
    f.files.pop_back();  // drop /index.html
    f.table.files = f.files;
    EXPECT_EQ(find_asset(f.table, "/nothing"), nullptr);
    EXPECT_NE(find_asset(f.table, "/about"), nullptr);
}

TEST(AssetDecompress, RoundTripsAndRefusesDamagedBytes) {
    FixtureTable f;
    for (const Asset& a : f.files) EXPECT_EQ(decompress(a), "content of " + std::string(a.key));

    // The compressed bytes are intact and only the stated size is one too high, so this shows that
    // the length of the result is checked and not just the stream.
    Asset wrong_size = f.files[0];
    wrong_size.size += 1;
    EXPECT_EQ(decompress(wrong_size), std::nullopt);

    std::vector<unsigned char> damaged = f.blobs[0];
    // Half a stream decodes without reaching its end, which must give no result, not the part
    // decoded so far.
    damaged.resize(damaged.size() / 2);
    Asset truncated = f.files[0];
    truncated.brotli = damaged;
    EXPECT_EQ(decompress(truncated), std::nullopt);
}

TEST(AssetMediaType, FollowsTheExtension) {
    // Extensions ignore case, unlike the lookup of keys. A dot in a folder name is no extension:
    // "/dir.d/noext" gets the fallback type.
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html"},  {"/assets/index-x.js", "text/javascript"}, {"/a.CSS", "text/css"},
        {"/logo.svg", "image/svg+xml"}, {"/data.json", "application/json"},     {"/font.woff2", "font/woff2"},
        {"/noext", "application/octet-stream"}, {"/dir.d/noext", "application/octet-stream"},
    };
    for (const auto& [key, type] : cases) EXPECT_EQ(media_type(key), type) << key;
}

// The table built into this program, whatever UI build it holds.
TEST(CompiledAssets, EveryFileDecompressesAndThePageNamesOnlyItsOwnScripts) {
    const AssetTable& t = compiled_assets();
    ASSERT_FALSE(t.files.empty());
    const Asset* page = t.find_exact("/index.html");
    ASSERT_NE(page, nullptr);

    // Filled in table order and later compared index by index, so script_hashes has to follow the
    // order of the .js entries as well as their number.
    std::vector<std::string> scripts;
    for (const Asset& a : t.files) {
        auto content = decompress(a);
        ASSERT_TRUE(content) << a.key;
        EXPECT_EQ(content->size(), a.size) << a.key;
        EXPECT_TRUE(a.key.starts_with("/")) << a.key;
        if (a.key.ends_with(".js")) scripts.push_back(script_hash(*content));
    }
    // One hash per script, each the SHA-256 of the uncompressed module.
    ASSERT_EQ(t.script_hashes.size(), scripts.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        EXPECT_EQ(t.script_hashes[i], scripts[i]);
        // The opening quote and "sha256-" take 8 characters, the Base64 form of 32 bytes takes 44
        // and the closing quote 1: 53 in all.
        EXPECT_EQ(t.script_hashes[i].size(), 53u);
    }

    const std::string html = *decompress(*page);
    EXPECT_NE(html.find("<div id=\"root\"></div>"), std::string::npos);
    // Matches only values that begin with a slash; the group holds the path without its quotes.
    // The check uses find_exact because find_asset would fall back to the page and hide a missing
    // script.
    std::regex src(R"re(src="(/[^"]+)")re");
    for (std::sregex_iterator it(html.begin(), html.end(), src), end; it != end; ++it)
        EXPECT_NE(t.find_exact((*it)[1].str()), nullptr) << (*it)[1].str();
}

// The single quotes belong to the result, as a Content-Security-Policy source needs them. The last
// input is 56 bytes long: with the padding byte and the 8-byte length it comes to 65, one more
// than a 64-byte block, so a second block is hashed.
TEST(ScriptHash, MatchesKnownDigests) {
    // FIPS 180-2 test vectors.
    EXPECT_EQ(script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    EXPECT_EQ(script_hash("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "'sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE='");
}

}  // namespace
}  // namespace corvello::shell
