// The run order of the main program.
#pragma once

namespace kavrin {

// Runs the program; never returns (every end goes through the exit routine).
[[noreturn]] void run_main(int argc, char** argv);

}  // namespace kavrin
