#pragma once
// One program per data folder. Each program keeps its sessions and its
// sign-in throttle in memory, so a second program on the same folder would
// keep pauses of its own: five failures there would not pause the account
// here. Start-up takes an
// exclusive lock on a file in the folder and holds it until the process
// ends; the system releases it then, however the process ends.
#include <filesystem>
#include <string>

namespace corvello::db {

inline constexpr const char* kLockFile = "corvello.lock";

// The exit code of a start refused because the folder is taken.
inline constexpr int kExitAlreadyRunning = 3;

class FolderLock {
public:
    // Takes the lock on `folder`/corvello.lock, made when missing; a lock
    // file the user may only read is locked as well. Not held() when another
    // process (or another FolderLock) holds it; throws StartupError with the
    // reason when the file cannot be opened or locked for another one.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// "Corvello is already running with this data folder (<folder>)".
std::string already_running_text(const std::string& product_name, const std::filesystem::path& folder);

}  // namespace corvello::db
