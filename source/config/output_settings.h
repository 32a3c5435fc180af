// The output service's settings as the configuration and the command line give them:
// the one place that knows both the configuration and the output service.
#pragma once

#include "config/config.h"
#include "runtime/output.h"

namespace kavrin {

// The settings the output service takes from `cfg`.
OutputSettings output_settings(const Config& cfg);

// Gives the output service the settings of `cfg`. The run calls it whenever the
// configuration changes what the output reads: the log level of the start-up, the
// silent switch, the configuration read and checked, the work directory made, and
// the exit routine once more.
void apply_output_settings(const Config& cfg);

}  // namespace kavrin
