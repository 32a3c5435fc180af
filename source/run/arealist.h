// The pass over all areas: the area list, the tasks of each area, reading it,
// listing it and writing its area files, and the run's list of area directories.
#pragma once

#include "filebase/pass.h"

namespace kavrin {

// One pass: the main pass (list_only false) does all the work for each area, a
// list-only pass only makes file list `list_number` (0: no list).
void process_base(const Config& cfg, RunState& run, bool list_only, unsigned list_number);

// Opens the area list of AREALISTTYPE and reports it to the pass's progress.
void open_arealist(AreaPass& pass);
enum class NextArea {
    found,     // the next area is in `pass.area`
    list_end,  // the list has no further area
};
[[nodiscard]] NextArea next_area(AreaPass& pass);
// Decides the five tasks of the area in work.
void decide_tasks(AreaPass& pass);

// The run's list of freely requestable area directories.
void delete_dirlist(const RunState& run);
// Deletes the list and makes it anew, empty.
void start_dirlist(const RunState& run);
void append_dirlist(const AreaPass& pass);
std::string dirlist_path(const RunState& run);

}  // namespace kavrin
