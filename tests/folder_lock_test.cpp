// The data folder's lock as a user who may only read the lock file: the
// start goes on; a folder that cannot be used at all is refused with its reason.
#include "db/folder_lock.hpp"
#include "support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace corvello::testing {
namespace {

// Runs `body` in a child process as a user who may not write the test's
// files, and answers its exit code. Root may write any file whatever its
// mode, so as root the child becomes nobody; any other user is already
// held back by the modes the tests set.
int as_a_reader(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        int code = 91;
        try {
            code = body();
        } catch (...) {
            code = 92;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.path() / "com.corvello.desktop";
        std::filesystem::create_directory(folder);
        chmod(dir.path().c_str(), 0755);
    }
    void TearDown() override { chmod(folder.c_str(), 0755); }  // so the folder can be removed
    TempDir dir;
    std::filesystem::path folder;
};

TEST_F(FolderLockTest, ALockFileTheUserMayOnlyReadStillLocks) {
    const auto path = folder / db::kLockFile;
    std::ofstream(path).put('\n');
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int code = as_a_reader([&] {
        if (::open(path.c_str(), O_RDWR) >= 0) return 3;  // the file was writable after all: no test
        db::FolderLock first(folder);
        db::FolderLock second(folder);  // another holder is refused as another program is
        if (!first.held()) return 4;
        return second.held() ? 5 : 0;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(FolderLockTest, AFolderThatCannotBeUsedSaysWhy) {
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);  // no lock file, and none can be made
    const int code = as_a_reader([&] {
        try {
            db::FolderLock lock(folder);
            return 3;
        } catch (const db::StartupError& e) {
            return std::string(e.what()) == "Could not open the data folder's lock: Permission denied" ? 0 : 4;
        }
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace corvello::testing
