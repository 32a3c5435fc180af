// The statistics panels of the main pass: rows of the statistics window, each group
// redrawn from the counters of the area in work and the run's totals.
#pragma once

#include <string_view>

#include "model/types.h"
#include "ui/textwin.h"

namespace kavrin {

// Rows 1-4: the request text, the area's size and files, the totals with the run's,
// the downloads and the file table's entry count.
void show_filestats(TextWindow& window, const AreaEntry& area, const RunTotals& run,
                    std::string_view request_text, int entries);
// Rows 5-7: the run's repacking (converted, skipped, sizes, savings).
void show_repackstats(TextWindow& window, const RunTotals& run);
// Row 8: the files added in the area and in the run.
void show_addstats(TextWindow& window, const AreaEntry& area, const RunTotals& run);
// Rows 9-10: the new files of the area and with the run's.
void show_newstats(TextWindow& window, const AreaEntry& area, const RunTotals& run);

}  // namespace kavrin
