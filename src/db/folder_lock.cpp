#include "db/folder_lock.hpp"

#include "db/database.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvello::db {

namespace {

// Close-on-exec: a child (the web view's processes) must not inherit the
// open file and keep the lock after this process is gone. flock() needs no
// write access, so a lock file the user may only read serves as well: it is
// opened read-only when writing is refused.
int open_lock_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        const int refused = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) errno = refused;  // the folder's own refusal says more
    }
    return fd;
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& folder) {
    const int fd = open_lock_file(folder / kLockFile);
    if (fd < 0) throw StartupError("Could not open the data folder's lock: " + std::string(std::strerror(errno)));
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        fd_ = fd;
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK)
        throw StartupError("Could not lock the data folder: " + std::string(std::strerror(error)));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string already_running_text(const std::string& product_name, const std::filesystem::path& folder) {
    return product_name + " is already running with this data folder (" + folder.string() + ")";
}

}  // namespace corvello::db
