// Dates and times in the forms the configuration sets: a date by the DATEFORMAT
// pattern with its day and month names, and the current time by a strftime pattern.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "config/config.h"
#include "model/types.h"

namespace kavrin {

constexpr size_t kDateLen = 19;  // a formatted date never exceeds 19 characters

// The date by `system_cfg.date_format` (at most 20 letters), one blank, cut to 19.
std::string format_date(const SystemCfg& system, const std::tm& tm);
std::string format_date(const SystemCfg& system, const DosTm& tm);
// The current local time by a strftime pattern, at most `size` - 1 characters.
std::string format_now(const char* pattern, size_t size);
// Today's local date by format_date.
std::string format_today(const SystemCfg& system);

}  // namespace kavrin
