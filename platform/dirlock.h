// A directory held by one copy of the program at a time: an exclusive lock on the
// directory itself, so that no lock file is ever made or left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/doserr.h"

namespace dos {

class DirectoryLock {
  public:
    enum class Result {
        taken,       // the lock is ours
        held,        // another process holds it: try again later
        unavailable  // the directory cannot be locked (missing, no locks on it)
    };
    // One try, never waiting; on `taken` the lock is in `lock` until it goes or the
    // process ends. Children never inherit it.
    // `failure` is the error when it is not taken (5, a lock conflict, while another
    // holds it, this process too).
    static Result try_take(std::string_view dos_path, std::unique_ptr<DirectoryLock>& lock,
                           Status& failure);
    // Whether this process holds the lock of the directory `dos_path` (under any name).
    static bool held_here(std::string_view dos_path);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

  private:
    DirectoryLock(int fd, uint64_t device, uint64_t inode)
        : fd_(fd), device_(device), inode_(inode) {}
    int fd_;
    uint64_t device_, inode_;
};

}  // namespace dos
