// Text forms of file entries: dates by the DATEFORMAT pattern, the download counter,
// the file line, and the breaking of a line into the output lines of an area file,
// a message, a list, an archive header or the screen and log.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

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

// The download count at the start of the description that begins at `from` in `text`
// (0 when it has none; a count is read as a 16-bit number). With STRIP the counter is
// removed and the description trimmed; with FIT it is written in the configured form
// and the description cut to `buffer_size` - 1 characters. IGNORE changes nothing.
unsigned dl_counter(std::string& text, int mode, int kind, size_t buffer_size, const Config& cfg,
                    size_t from = 0);

// Builds the file line of `entry` into `line` (at most `buffer_size` - 1 characters):
// the name, the columns of the format, `separator` just before the description
// column, then `description` (its lines separated by "\n"), with the counter applied.
// A comment entry gives "\r" and its text. `descr_column` is set to where the
// description starts (for cut_at_mark). `area` tells a ProBoard area file kept apart
// from its files. Returns the download count.
unsigned format_file_line(std::string& line, size_t& descr_column, const FileEntry& entry,
                          std::string_view description, const descr_format& format, int kind,
                          char separator, size_t buffer_size, const AreaEntry& area,
                          const Config& cfg);

// Breaks the file line `line` into output lines separated by "\n" (no final line
// end) into `result` (at most 4095 characters). `keep` is set for a description
// taken from an archive with KEEPDIZ on. `text_column` is where the description
// starts in `line`: a first line under AUTOWRAP SMART never ends before it.
void wrap_description(std::string& result, std::string& line, const descr_format& format, int kind,
                      bool keep, const Config& cfg, size_t text_column = 0);

}  // namespace kavrin
