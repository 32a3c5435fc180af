// Adding new files: the files that lie in an area's directory but are missing from
// its area file become entries of the file table, with their descriptions.
#pragma once

#include <cstdint>

#include "filebase/areaentries.h"
#include "filebase/pass.h"

namespace kavrin {

// The reports of an area's additions, held from the start of the adding until the
// area is read whole: each added file's "File added" line comes first and the lines
// of its description after it, and an area passed over (a file of its own, such as
// DESCRIPT.ION, that fails to read) reports neither, nor counts its files as added
// for the run. The lines of other reports wait with them and keep their place.
class HeldAdditions {
  public:
    explicit HeldAdditions(AreaPass& pass);
    // Passes the area over unless it stood.
    ~HeldAdditions();
    // The area's additions stand: its lines are written and its files counted.
    void stand();
    HeldAdditions(const HeldAdditions&) = delete;
    HeldAdditions& operator=(const HeldAdditions&) = delete;

  private:
    AreaPass& pass_;
    bool open_ = true;
};

// Adds every plain file of `directory` (listed once for the area) that the table does
// not hold and IGNOREFILE does not name; `counter_mode` is the area file's counter
// form. Each added file takes its flags from the old files list, is marked added
// (kFlagAdded) and is counted in the area's added files. A file of the area that
// cannot be read (area_unreadable) ends the adding, and the area is passed over. An
// upload it cannot add (a name that is no DOS name, an entry that is no plain file, a
// name starting with "-", which would read back as a comment) and IGNOREFILE does not
// name is named in the log and the notify log with the reason.
void add_new_files(AreaPass& pass, AreaStreams& streams, AreaDirectory& directory,
                   int counter_mode);

// Names each plain file of the area's directory (as listed while the area was read)
// whose name differs from an entry's only in case while another file is the one the
// entry is taken for (the one of exactly its name, else the first in byte order): in
// the log and the notify log, with the name of the file taken.
void report_case_twins(AreaPass& pass);

}  // namespace kavrin
