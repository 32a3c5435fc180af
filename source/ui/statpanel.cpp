// The statistics panels in the statistics window.
#include "ui/statpanel.h"

#include <cstdint>
#include <string>

#include "runtime/messages.h"

namespace kavrin {

namespace {

// A row that does not fill the inside ends here. It is printed on its own, so the
// cut at the inner width never takes it off a full row.
constexpr const char* kRowEnd = "\n\r";

unsigned long kbytes(uint32_t bytes) {
    return static_cast<unsigned long>(bytes >> 10);
}

}  // namespace

void show_filestats(TextWindow& window, const AreaEntry& area, const RunTotals& run,
                    std::string_view request_text, int entries) {
    const AreaCounters& c = area.counters;
    window.set_cursor(1, 1);
    window.print(TXT(stats_requests), std::string(request_text).c_str());
    window.print("%s", kRowEnd);
    window.print(TXT(stats_size), kbytes(c.size), unsigned(c.files), unsigned(c.rated));
    window.print(TXT(stats_total), (c.size + run.size) / 1024.0,
                 static_cast<unsigned long>(c.files + run.files),
                 static_cast<unsigned long>(c.rated + run.rated));
    window.print(TXT(stats_downloads), unsigned(c.downloads),
                 static_cast<unsigned long>(c.downloads + run.downloads),
                 unsigned(entries < 0 ? 0 : entries));
}

void show_repackstats(TextWindow& window, const RunTotals& run) {
    window.set_cursor(1, 5);
    window.print(TXT(stats_converted), static_cast<unsigned long>(run.converted),
                 static_cast<unsigned long>(run.skipped));
    window.print("%s", kRowEnd);
    window.print(TXT(stats_orig_size), static_cast<unsigned long>(run.size_before),
                 static_cast<unsigned long>(run.size_after));
    window.print("%s", kRowEnd);
    // In 64 bits, so that an archive that grew shows a negative saving.
    long saved = long(int64_t(run.size_before) - int64_t(run.size_after));
    window.print(TXT(stats_savings), saved, savings_percent(run.size_before, run.size_after));
}

void show_addstats(TextWindow& window, const AreaEntry& area, const RunTotals& run) {
    window.set_cursor(1, 8);
    // The run's count already includes the area's.
    window.print(TXT(stats_added), unsigned(area.counters.added),
                 static_cast<unsigned long>(run.added));
}

void show_newstats(TextWindow& window, const AreaEntry& area, const RunTotals& run) {
    const AreaCounters& c = area.counters;
    window.set_cursor(1, 9);
    window.print(TXT(stats_new_files), unsigned(c.new_files),
                 static_cast<unsigned long>(c.new_files + run.new_files));
    window.print("%s", kRowEnd);
    window.print(TXT(stats_new_size), kbytes(c.new_size), (c.new_size + run.new_size) / 1024.0);
}

}  // namespace kavrin
