// The exit routine: every end of a run goes through it. It reports the reason,
// renews "lastrun.kvr", reports the time used and the exit level, posts the notify
// message once, closes the log, frees the memory, removes the work directory and
// ends the process with the level.
#pragma once

#include <functional>
#include <string>

#include "config/config.h"
#include "filebase/runstate.h"
#include "runtime/runend.h"

namespace kavrin {

// `text` is finished (never used as a format); empty means no message.
[[noreturn]] void exit_program(RunState& run, const Config& cfg, ExitLevel level,
                               const std::string& text);

// Runs `step` and, when it ends the run (RunEnd) or fails in any other way (level 3,
// "Internal error"), enters the exit routine with that level and text. Returns only
// when `step` returns.
void run_or_exit(RunState& run, const Config& cfg, const std::function<void()>& step);

// Delivers the notify log (the default posts it by NOTIFYMSGTYPE); false when it was
// not delivered (reported by the delivery). Tests replace it to reach the routine's
// second entry.
using NotifyPoster = bool (*)(RunState& run, const Config& cfg);
void set_notify_poster(NotifyPoster poster);

// The text of an exit level ("Error!", ...; the character 254 for others).
const char* exit_level_text(ExitLevel level);

}  // namespace kavrin
