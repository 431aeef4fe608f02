// The session bus name of the window: one per data folder.
#include "shell/application_id.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace corvello::shell {
namespace {

TEST(ApplicationId, OneNamePerDataFolder) {
    std::string templ = (std::filesystem::temp_directory_path() / "corvello-id-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(templ.data()));
    const std::filesystem::path root = templ;
    const auto first = root / "a" / "com.corvello.desktop";
    const auto second = root / "b" / "com.corvello.desktop";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    std::filesystem::create_directory_symlink(root / "a", root / "link");

    const std::string id = application_id("com.corvello.desktop", first);
    // What GLib takes for an application id and D-Bus for a name: elements
    // of letters, digits, '_' and '-', none starting with a digit.
    EXPECT_TRUE(std::regex_match(id, std::regex(R"(com\.corvello\.desktop\.d[0-9a-f]{16})"))) << id;
    EXPECT_NE(application_id("com.corvello.desktop", second), id);
    // The same folder however it is written: the same name.
    for (const auto& same : {first, root / "a" / "." / "com.corvello.desktop", root / "b" / ".." / "a" / "com.corvello.desktop",
                             root / "link" / "com.corvello.desktop"})
        EXPECT_EQ(application_id("com.corvello.desktop", same), id) << same;
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace corvello::shell
