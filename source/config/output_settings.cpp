// The output service's settings from the configuration.
#include "config/output_settings.h"

namespace kavrin {

OutputSettings output_settings(const Config& cfg) {
    OutputSettings settings;
    settings.log_level = log_level_of(cfg.system_cfg.log_level);
    settings.silent = cfg.silent != 0;
    settings.notify_type = cfg.system_cfg.notify_type;
    settings.work_dir = cfg.system_cfg.temp_path;
    settings.time_format = cfg.system_cfg.time_format;
    return settings;
}

void apply_output_settings(const Config& cfg) {
    output().settings = output_settings(cfg);
}

}  // namespace kavrin
