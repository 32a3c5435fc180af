// The output service's settings as the configuration and the command line give them:
// the one place that knows both the configuration and the output service.
#pragma once

#include <string>

#include "config/config.h"
#include "runtime/output.h"

namespace kavrin {

// The settings the output service takes from `cfg`. The notify log is kept in the
// run's work directory `work_dir`; while the run has none (`work_dir` empty), its
// lines wait in memory.
OutputSettings output_settings(const Config& cfg, const std::string& work_dir);

// Gives the output service the settings of `cfg` and `work_dir`. The run changes them
// where what they are made of changes: the start-up, which is logged in full; the
// configuration read with the command line over it; the work directory made; and the
// exit routine, which may end a run whose configuration was read only in part. Notify
// lines that waited for a work directory go into the notify log once there is one.
void apply_output_settings(const Config& cfg, const std::string& work_dir);

}  // namespace kavrin
