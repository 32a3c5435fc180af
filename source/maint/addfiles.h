// Adding new files: the files that lie in an area's directory but are missing from
// its area file become entries of the file table, with their descriptions.
#pragma once

#include <cstdint>

#include "filebase/areaentries.h"
#include "filebase/pass.h"

namespace kavrin {

// Adds every plain file of `directory` (listed once for the area) that the table does
// not hold and IGNOREFILE does not name; `counter_mode` is the area file's counter
// form. Names that are no DOS names are passed over and counted in the log; a name
// starting with "-" is reported and passed over (read back, it would be a comment).
// Each added file takes its flags from the old files list. A file of the area that
// cannot be read (area_unreadable) ends the adding.
void add_new_files(AreaPass& pass, AreaStreams& streams, AreaDirectory& directory,
                   int counter_mode);

}  // namespace kavrin
