// Text forms of file entries: dates by the DATEFORMAT pattern, the download counter,
// the file line, and the breaking of a line into the output lines of an area file,
// a message, a list, an archive header or the screen and log.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "config.h"
#include "format.h"
#include "types.h"

namespace kavrin {

constexpr size_t kDateLen = 19;  // a formatted date never exceeds 19 characters

// The date by `system_cfg.date_format` (at most 20 letters), one blank, cut to 19.
std::string format_date(const SystemCfg& system, const std::tm& tm);
std::string format_date(const SystemCfg& system, const DosTm& tm);
// The current local time by a strftime pattern, at most `size` - 1 characters.
std::string format_now(const char* pattern, size_t size);
// Today's local date by format_date.
std::string format_today(const SystemCfg& system);

// Breaks the file line `line` into output lines separated by "\n" (no final line
// end) into `result` (at most 4095 characters). `keep` is set for a description
// taken from an archive with KEEPDIZ on.
void wrap_description(std::string& result, std::string& line, const descr_format& format,
                      int kind, bool keep, const Config& cfg);

}  // namespace kavrin
