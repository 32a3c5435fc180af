// A directory held by one copy of the program at a time: flock on the directory.
#include "platform/dirlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/doserr.h"
#include "platform/dosfs.h"

namespace dos {

DirectoryLock::Result DirectoryLock::try_take(std::string_view dos_path,
                                              std::unique_ptr<DirectoryLock>& lock,
                                              Status& failure) {
    std::string host;
    failure = to_host_path(dos_path, host);
    if (!failure) return Result::unavailable;
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failure = error_from_errno(errno);
        return Result::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            failure = DosError::access_denied;
            return Result::held;
        }
        failure = error_from_errno(error);
        return Result::unavailable;
    }
    lock.reset(new DirectoryLock(fd));
    return Result::taken;
}

DirectoryLock::~DirectoryLock() {
    ::close(fd_);
}

}  // namespace dos
