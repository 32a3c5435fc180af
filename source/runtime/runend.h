// Ending a run: deep code never exits. A failure the run cannot go on after raises
// RunEnd with the exit level and the finished text; main catches it and runs the
// exit routine. Text from outside is always an argument, never a format.
#pragma once

#include <string>
#include <string_view>

#include "platform/doserr.h"
#include "runtime/failsites.h"

namespace kavrin {

// The exit levels of a run, as the process ends with them.
enum class ExitLevel : int {
    messages_created = 0,
    no_messages = 1,
    error = 2,
    fatal = 3,
    interrupted = 5,  // a break
};

constexpr int level_number(ExitLevel level) {
    return static_cast<int>(level);
}

struct RunEnd {
    ExitLevel level;
    std::string text;  // finished: shown, logged and noted as it is
};

[[noreturn]] void end_run(ExitLevel level, std::string text);

// Fills a file error format such as "Can't open \"%s\"! Error no %i: %s." with a name
// (a host path as shown_path shows it; a DOS path with the host path tried beside it,
// pathnote.h), the DOS error number of the failed call and its text (19, "Unknown
// error" outside the table); where the call refused a symbolic link, the text says the
// file is a link left alone instead.
std::string file_error_text(const char* format, std::string_view name, const dos::Status& failure);
// Ends the run with that text.
[[noreturn]] void end_run_file(ExitLevel level, const char* format, std::string_view name,
                               const dos::Status& failure);

// Internal failures: names the site's module and line ("In module %s at line %d:",
// failsites.h), then ends the run with level 3 and the format filled with `what`
// ("%s: Out of memory!" with "allocall(): file").
[[noreturn]] void fatal_at(FailSite site, const char* format, const char* what);

}  // namespace kavrin
