// Child programs from an argument vector: found on PATH, started with posix_spawnp,
// never through a shell; standard input, output and error are /dev/null. Each child
// leads a process group of its own, which a break ends as a whole.
#pragma once

#include <string>
#include <vector>

#include "platform/doserr.h"

namespace dos {

constexpr int kMaxSpawnArguments = 49;

// How a child program ended: its exit level (0-255, every one a valid level), or the
// signal that ended it; level -1 and no signal for one that could not be started.
struct ChildEnd {
    int level = -1;  // exit level; -1 when it did not exit by itself
    int signal = 0;  // the signal that ended it; 0 when it exited or never started
    bool exited() const { return level >= 0; }
    bool signalled() const { return signal != 0; }
};

// Runs argv[0] with its arguments (at most 49 after the program) and waits; the
// error when it cannot be started (2 not found, 5 not executable, 20 too many
// arguments). A pending break is checked before the child starts. A break while it runs sends
// SIGTERM to the child's whole group, SIGKILL after a grace period of two seconds, and
// returns once nobody of the group is left; the caller's break check then ends the run.
// The console's screen is saved before and repainted after when `save_screen`.
Result<ChildEnd> spawn_program(const std::vector<std::string>& argv, bool save_screen);

}  // namespace dos
