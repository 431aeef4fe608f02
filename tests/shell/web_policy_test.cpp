// What the native window lets its page open: print windows only as blank
// windows of the application's own page, downloads only of text the page
// built, and download names that cannot leave the chosen folder.
#include "shell/web_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvello::shell {
namespace {

// Feeds tables of addresses, file names and sizes to the policy functions and compares the
// answers, with no window needed. The page that asks and the address it asks for are judged
// together for popups and downloads, so this one address serves as the permitted asker throughout.
// An open popup is then judged by its target alone, and a download's suggested name is cleaned
// separately.
constexpr const char* kPage = "corvello://localhost/index.html";

TEST(WebPolicy, AppPageIsTheCompiledInOriginOnly) {
    EXPECT_TRUE(is_app_page(kPage));
    EXPECT_TRUE(is_app_page("corvello://localhost/"));
    // The slash after the host is part of the match. Without it, a longer host that merely begins
    // with "localhost", or one placed after an "@", would pass as the application. Capitals in the
    // scheme are refused too.
    for (const char* uri : {"", "about:blank", "corvello://localhost", "corvello://localhost.example.com/",
                            "corvello://localhost@example.com/", "corvello://other/index.html",
                            "https://localhost/", "http://127.0.0.1:8080/?token=x", "file:///index.html",
                            "CORVELLO://localhost/"}) {
        EXPECT_FALSE(is_app_page(uri)) << uri;
    }
}

TEST(WebPolicy, PopupsAreBlankWindowsOfTheAppPage) {
    EXPECT_TRUE(allows_popup(kPage, ""));
    EXPECT_TRUE(allows_popup(kPage, "about:blank"));
    // Only the exact blank address passes: a fragment or a leading space is enough to be refused,
    // and so is the application's own page.
    for (const char* target : {"https://example.com/", "http://example.com/", "mailto:shop@example.com",
                               "tel:+919876543210", "file:///etc/passwd", "corvello://localhost/index.html",
                               "data:text/html,<p>x</p>", "blob:corvello://localhost/1234", "about:blank#x",
                               "about:srcdoc", "javascript:alert(1)", " about:blank"}) {
        EXPECT_FALSE(allows_popup(kPage, target)) << target;
    }
    // A page that is not the application's opens nothing, not even a blank window.
    for (const char* opener : {"", "about:blank", "https://example.com/", "file:///tmp/x.html"}) {
        EXPECT_FALSE(allows_popup(opener, "about:blank")) << opener;
        EXPECT_FALSE(allows_popup(opener, "")) << opener;
    }
}

TEST(WebPolicy, PrintWindowsStayBlank) {
    EXPECT_TRUE(allows_popup_navigation("about:blank"));
    EXPECT_TRUE(allows_popup_navigation(""));
    // A blob of the application's own origin is refused here, although the same kind of address
    // may be downloaded.
    for (const char* target : {"https://example.com/framed", kPage, "about:srcdoc", "data:text/html,x",
                               "file:///etc/hostname", "blob:corvello://localhost/1234"}) {
        EXPECT_FALSE(allows_popup_navigation(target)) << target;
    }
}

TEST(WebPolicy, DownloadsAreTextTheAppPageBuilt) {
    EXPECT_TRUE(allows_download(kPage, "blob:corvello://localhost/3b1f0c9e-8d6a-4b0f-9d0e-2a7c1f6e5d4c"));
    EXPECT_TRUE(allows_download(kPage, "data:text/csv;charset=utf-8,a%2Cb"));
    EXPECT_TRUE(allows_download(kPage, "DATA:text/csv,a"));
    // A blob address carries the origin that made it, and that origin must be the application's.
    // The application's own page is no download either, as it is neither a blob nor a data
    // address.
    for (const char* source : {"corvello://localhost/index.html", "https://example.com/report.csv",
                               "blob:https://example.com/1234", "blob:corvello://localhost.example.com/1",
                               "blob:null/1234", "file:///etc/passwd", "about:blank", ""}) {
        EXPECT_FALSE(allows_download(kPage, source)) << source;
    }
    // Started anywhere but the application's page, nothing is saved.
    EXPECT_FALSE(allows_download("about:blank", "data:text/csv,a"));
    // The blob's origin is right here; the page that started the download is not.
    EXPECT_FALSE(allows_download("https://example.com/", "blob:corvello://localhost/1234"));
}

TEST(WebPolicy, FileNamesStayInsideTheFolder) {
    // Separators are removed, not replaced, and what is left is cleaned after that: "a/../b.csv"
    // becomes "a..b.csv", then "a.b.csv". Leading dots and spaces go in any mix, and a name with
    // nothing left becomes "download". The explicit length 12 keeps the zero byte in the input,
    // since a plain literal would end at it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"inventory-adjustments-2024-04-01.csv", "inventory-adjustments-2024-04-01.csv"},
        {"sales ₹ export.csv", "sales ₹ export.csv"},
        {"../../escape.csv", "escape.csv"},
        {"..\\..\\escape.csv", "escape.csv"},
        {"/etc/passwd", "etcpasswd"},
        {"reports/2024/april.csv", "reports2024april.csv"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"///", "download"},
        {".bashrc", "bashrc"},
        {" . .hidden", "hidden"},
        {"a..csv", "a.csv"},
        {"a/../b.csv", "a.b.csv"},
        {"line\nbreak\t.csv", "linebreak.csv"},
        {std::string("nul\0byte.csv", 12), "nulbyte.csv"},
        {"trailing.csv   ", "trailing.csv"},
    };
    for (const auto& [suggested, expected] : cases) {
        const std::string name = safe_file_name(suggested);
        EXPECT_EQ(name, expected) << suggested;
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos);
    }
}

TEST(WebPolicy, LongFileNamesKeepTheirExtensionAndWholeCharacters) {
    const std::string name = safe_file_name(std::string(300, 'a') + ".csv");
    // The input is 304 bytes; 251 letters and the four of ".csv" make 255.
    EXPECT_EQ(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".csv"));

    // "₹" is three bytes: a cut never leaves part of one behind.
    std::string rupees;
    for (int i = 0; i < 100; ++i) rupees += "₹";
    const std::string cut = safe_file_name(rupees + ".csv");
    // The limit need not be reached: 251 bytes remain beside ".csv", 83 signs take 249 of them,
    // and an 84th would need 252.
    EXPECT_LE(cut.size(), 255u);
    EXPECT_TRUE(cut.ends_with(".csv"));
    EXPECT_EQ((cut.size() - 4) % 3, 0u);
}

TEST(WebPolicy, PrintWindowSizeFollowsWhatThePageAsked) {
    // Each side is worked out separately. Zero or less gives the default, 800 wide or 600 high,
    // and other values are held between 100 and 8192. So a width of -5 becomes 800, not 100.
    const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> cases = {
        {{600, 400}, {600, 400}},  {{400, 600}, {400, 600}},    {{800, 1000}, {800, 1000}},
        {{0, 0}, {800, 600}},      {{600, 0}, {600, 600}},      {{-5, 300}, {800, 300}},
        {{20, 30}, {100, 100}},    {{100000, 9000}, {8192, 8192}},
    };
    for (const auto& [asked, expected] : cases) {
        const WindowSize size = popup_size(asked.first, asked.second);
        EXPECT_EQ(std::pair(size.width, size.height), expected) << asked.first << "x" << asked.second;
    }
}

}  // namespace
}  // namespace corvello::shell
