// The command line: the first pass before the configuration is read (help, the
// configuration file, silent mode, the extra area-file type, the all-definitions
// flags) and the second pass after it, whose switches override the file.
#pragma once

#include "config.h"

namespace kavrin {

// The all-definitions flags of the numbered sections: 1 makes every definition of
// the section; 0 only the numbers named by the L, MN, ME and MS switches.
struct AllDefinitions {
    int all_lists = 1;
    int all_netmail = 1;
    int all_echomail = 1;
    int all_squish = 1;
};

enum class CmdlineResult {
    go_on,
    help_shown,  // /? or /h: the help screen is shown; end the program now with 1
};

// The first pass. A bad option shows the help screen and ends the run through the
// exit routine (RunEnd, level 2, "Bad command line option: %s."). The help switch
// shows the help screen and returns help_shown: the caller ends the program at once
// with exit level 1, without the exit routine. Logs the whole command line.
[[nodiscard]] CmdlineResult cmdline_first(Config& cfg, AllDefinitions& all, int argc,
                                          const char* const* argv);

// The second pass: S, A, D, U, L and M0 override the configuration; L sets the
// number of the list the main pass makes (a list number of 1 is never replaced).
void cmdline_second(Config& cfg, unsigned& list_number, int argc, const char* const* argv);

}  // namespace kavrin
