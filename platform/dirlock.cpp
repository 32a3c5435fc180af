// A directory held by one copy of the program at a time: flock on the directory.
#include "platform/dirlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/doserr.h"
#include "platform/dosfs.h"

namespace dos {

namespace {

// The directories this process holds locked, by device and inode.
std::vector<std::pair<uint64_t, uint64_t>> g_held;

// The directory `dos_path` opened for a lock, with its device and inode; -1 and the
// failure when it cannot be.
int open_directory(std::string_view dos_path, struct stat& st, Status& failure) {
    std::string host;
    failure = to_host_path(dos_path, host);
    if (!failure) return -1;
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        failure = error_from_errno(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool DirectoryLock::held_here(std::string_view dos_path) {
    struct stat st {};
    Status failure;
    const int fd = open_directory(dos_path, st, failure);
    if (fd < 0) return false;
    ::close(fd);
    return std::find(g_held.begin(), g_held.end(),
                     std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino))) != g_held.end();
}

DirectoryLock::Result DirectoryLock::try_take(std::string_view dos_path,
                                              std::unique_ptr<DirectoryLock>& lock,
                                              Status& failure) {
    struct stat st {};
    const int fd = open_directory(dos_path, st, failure);
    if (fd < 0) return Result::unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            failure = kLockConflict;
            return Result::held;
        }
        failure = error_from_errno(error);
        return Result::unavailable;
    }
    lock.reset(new DirectoryLock(fd, uint64_t(st.st_dev), uint64_t(st.st_ino)));
    g_held.emplace_back(uint64_t(st.st_dev), uint64_t(st.st_ino));
    return Result::taken;
}

DirectoryLock::~DirectoryLock() {
    ::close(fd_);
    const auto held = std::find(g_held.begin(), g_held.end(), std::make_pair(device_, inode_));
    if (held != g_held.end()) g_held.erase(held);
}

}  // namespace dos
