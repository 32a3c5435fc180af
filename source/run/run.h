// The run order of the main program.
#pragma once

#include "filebase/runstate.h"

namespace kavrin {

// The time of the last run: lastrun.kvr's time stamp into run.lastrun_time (0 when
// the file is missing), logged; lastrun.kvr lies in run.home_dir.
void read_last_run(RunState& run);

// Runs the program; never returns (every end goes through the exit routine).
[[noreturn]] void run_main(int argc, char** argv);

}  // namespace kavrin
