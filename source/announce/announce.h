// New files and the announce decision: each file of the area in work recorded in the
// new-files table, the new ones written into the announcement text, and the area's
// block appended to the run's work list, from which the old files list is rebuilt.
#pragma once

#include <cstdint>

#include "filebase/pass.h"

namespace kavrin {

// Results of seekfile_get_newfiles.
constexpr int kAnnounceFile = 0;
constexpr int kEntryRemoved = 2;  // the entry left the table: look at the same place again
constexpr int kDoNotAnnounce = 3;

// Decides about the files of the area in work (an empty table for an area with all
// tasks skipped) and records them at once: the number of files announced in this area.
unsigned get_newfiles(AreaPass& pass);

// The two halves of get_newfiles, for an area whose area file is written in between:
// the decision (the number of files to announce), then the area's section of the
// announcement text, the announced names and the area's block in the work list. With
// `withheld` (the area file that should list the files was not written) no file of
// the area is announced, and those that would have been stay waiting.
unsigned decide_newfiles(AreaPass& pass);
void record_newfiles(AreaPass& pass, bool withheld);

// Records one entry in the new-files table and decides whether it is announced.
int seekfile_get_newfiles(AreaPass& pass, FileEntry& entry);

// Appends the area's block (its header line and one line per recorded file) to the
// run's work list.
void append_area_worklist(AreaPass& pass);

}  // namespace kavrin
