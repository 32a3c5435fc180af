// Child programs from an argument vector: found on PATH, started with posix_spawnp,
// never through a shell; standard input, output and error are /dev/null.
#pragma once

#include <string>
#include <vector>

namespace dos {

constexpr int kMaxSpawnArguments = 49;

// Runs argv[0] with its arguments (at most 49 after the program) and waits: its exit
// status 0-255, 128+n after signal n, or -1 when it could not be started (doserrno).
// The console's screen is saved before and repainted after when `save_screen`.
int spawn_program(const std::vector<std::string>& argv, bool save_screen);

}  // namespace dos
