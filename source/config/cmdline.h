// The command line: the first pass before the configuration is read (help, the
// configuration file, silent mode, the extra area-file type, the all-definitions
// flags) and the second pass after it, whose switches override the file.
#pragma once

#include "config/config.h"

namespace kavrin {

enum class CmdlineResult {
    go_on,
    help_asked,  // /? or /h: show the help screen and end the program now with 1
};

// The first pass. Sets the configuration file's name (C), silent mode (S), the extra
// area-file type (O) and clears the all-definitions flags of the numbered sections
// named by L, MN, ME and MS (1: every definition of the section is made; 0: only the
// numbers the switches name). A bad option ends the run through the exit routine
// (RunEnd, level 2, "Bad command line option: %s."), and the help switch returns
// help_asked: in both cases the caller shows the help screen first, and for the help
// switch then ends the program at once with exit level 1, without the exit routine.
// Logs the whole command line.
[[nodiscard]] CmdlineResult cmdline_first(Config& cfg, int& all_lists, int& all_netmail,
                                          int& all_echomail, int& all_squish, int argc,
                                          const char* const* argv);

// The second pass: S, A, D, U, L and M0 override the configuration; L sets the
// number of the list the main pass makes (a list number of 1 is never replaced).
void cmdline_second(Config& cfg, unsigned& list_number, int argc, const char* const* argv);

}  // namespace kavrin
