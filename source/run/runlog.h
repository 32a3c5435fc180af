// The run's log: the start-up log in the home directory, which takes the start-up's
// reports, the log file (LOGFILE) that takes its place once the configuration is read,
// and the log file a run that ends before that ends in all the same.
#pragma once

#include "config/config.h"
#include "filebase/runstate.h"

namespace kavrin {

// Creates the start-up log and makes it the log; one that a killed run left goes
// first. A start-up log that cannot be created ends the run.
void open_startup_log(RunState& run);

// Opens the log file, LOGFILE completed (kavrin.log by default, a bare name in the home
// directory), and makes it the log; a log that cannot be opened ends the run.
void open_log_file(RunState& run, Config& cfg);

// Writes the log banner into the log file and, at LOGLEVEL DEBUG, the start-up log
// behind it; a failure ends the run.
void write_log_banner(RunState& run, const Config& cfg);

// Closes the start-up log and removes it: no run leaves one behind. A failure to
// remove it, other than a missing file, is reported.
void drop_startup_log(RunState& run);

// For a run that ends while the start-up log is still the log: opens the log file the
// sysop reads (LOGFILE as far as the configuration was read, else kavrin.log in the
// home directory), writes the banner and the whole start-up log into it and makes it
// the log, so that the end's reports follow. Then the start-up log goes.
void end_in_log_file(RunState& run, const Config& cfg);

}  // namespace kavrin
