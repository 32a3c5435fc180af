// Whole runs of a built program: a fresh directory with a home and a temporary
// directory in it, and a run with the environment every end-to-end test wants.
#pragma once

#include <string>
#include <vector>

#include "testutil.h"

namespace testutil {

// 1993-04-05 12:05:09 UTC, the clock of every run, standing still for the whole run
// so that the times a run writes do not depend on how fast the machine is.
constexpr const char* kRunNow = "KAVRIN_NOW=734011509";
constexpr const char* kRunClockFrozen = "KAVRIN_NOW_FROZEN=1";

struct ProgramHome {
    ProgramHome();

    // Runs `exe` with `args` in the root: KAVRIN and TMP name the home and the
    // temporary directory, TEMP is unset, TZ=UTC, LC_ALL=C, TERM=dumb and the frozen
    // clock; then `env`, whose entries override these.
    RunResult run(const std::string& exe, const std::vector<std::string>& args,
                  const std::vector<std::string>& env) const;
    // Starts such a run without waiting for it, its output going to the file `output`.
    pid_t start(const std::string& exe, const std::vector<std::string>& args,
                const std::vector<std::string>& env, const std::string& output) const;

    // The environment of a run: the entries above, then `env`.
    std::vector<std::string> environment(const std::vector<std::string>& env) const;

    TempDir root;
    std::string home = root / "home";
    std::string tmp = root / "tmp";
};

bool contains(const std::string& text, const std::string& part);

}  // namespace testutil
