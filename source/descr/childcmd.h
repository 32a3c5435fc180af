// Command templates of the unpack and repack programs: a template split into words,
// each word's placeholders filled, and the program run with the screen saved and a
// break checked as soon as it returns. No shell ever sees a command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/spawn.h"

namespace kavrin {

// The longest command line the program builds (the words joined by blanks).
constexpr size_t kCommandLineLen = 255;

// The values of the placeholders; paths are host paths.
struct CommandValues {
    std::string archive;                  // %archive%
    std::string temppath;                 // %temppath%, ending in a separator
    std::vector<std::string> descrfiles;  // %descrfiles%: one argument per name
};

struct FilledCommand {
    std::vector<std::string> argv;  // the program, then at most 49 arguments
    bool too_long = false;          // the line would pass kCommandLineLen: not to be run
};

// Splits `command` at blanks, then fills %archive%, %temppath% and %descrfiles% (any
// case) inside each word; a filled value stays one argument, whatever it holds. A word
// with %descrfiles% gives one argument per name. Words past the 49th argument are
// dropped.
FilledCommand fill_command(std::string_view command, const CommandValues& values);

// Splits the repack command `command` at blanks and fills its first "%s" with
// `archive`; "%%" gives a percent sign and any other "%" stays as it is. The archive
// stays one argument, whatever it holds. Words past the 49th argument are dropped.
FilledCommand fill_repack_command(std::string_view command, const std::string& archive);

// The words of a command joined by blanks, as it is logged.
std::string command_text(const std::vector<std::string>& argv);

// Runs a filled command: logs it, runs it with the screen saved, logs its exit level
// as a shell gives it (-1 when it could not be run, 128 and the signal's number for a
// child ended by a signal), then checks for a break before the caller reads anything
// the child left. How it ended, or the error when it could not run; the caller reports
// a failure.
dos::Result<dos::ChildEnd> run_command(const std::vector<std::string>& argv);

}  // namespace kavrin
