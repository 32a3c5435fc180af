// Files another node may hold locked: the prompt that waits for the lock in 200 ms
// steps until it goes or Esc gives up, the opens that wait with it, and the home
// directory that copies of the program sharing it take in turns.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dirlock.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"

namespace kavrin {

// Opens a file another node may hold locked: while the lock is held, the prompt of
// wait_locked runs; a failure on any other error, or the lock's when Esc gives up.
dos::OpenedFile open_shared(std::string_view path, const char* mode, dos::ShareMode share,
                            dos::LinkRule links = dos::LinkRule::follow);
// Takes the home directory for this run alone, waiting with the lock prompt while
// another copy of the program runs on it: copies sharing a home share its log,
// cfgerror.log, lastrun.kvr and old files list, so they run one after the other. The
// lock lasts as long as the returned object (null when the home cannot be locked at
// all: the run goes on as before). Esc ends the run with level 2.
std::unique_ptr<dos::DirectoryLock> lock_home_dir(const std::string& home_dir);

// One 200 ms step of the lock prompt; `counter` starts at -1. 1: retry, 0: give up.
int wait_locked(std::string_view path, int& counter);

// Calls `open` until it gives a file or fails for a reason other than a lock another
// program holds; while the lock is held, the prompt of wait_locked runs between tries.
// A plain permission error is not waited for: the caller reports it at once. Gives
// the failure of the last try on such a failure or when Esc gives up.
template <typename Open>
auto retry_while_locked(std::string_view path, Open open) -> decltype(open()) {
    int counter = -1;
    for (;;) {
        auto file = open();
        if (file || !file.lock_conflict()) return file;
        if (wait_locked(path, counter) != 1) return file;
    }
}

}  // namespace kavrin
