// The output service's settings from the configuration.
#include "config/output_settings.h"

namespace kavrin {

OutputSettings output_settings(const Config& cfg, const std::string& work_dir) {
    OutputSettings settings;
    // The configured number becomes the output service's log level; silent mode is on for any
    // nonzero switch value.
    settings.log_level = log_level_of(cfg.system_cfg.log_level);
    settings.silent = cfg.silent != 0;
    settings.notify_type = cfg.system_cfg.notify_type;
    settings.work_dir = work_dir;
    settings.time_format = cfg.system_cfg.time_format;
    return settings;
}

void apply_output_settings(const Config& cfg, const std::string& work_dir) {
    output().settings = output_settings(cfg, work_dir);
    // Runs after the new settings are in place, so waiting notify lines see the current work
    // directory.
    write_waiting_notify_lines();
}

}  // namespace kavrin
