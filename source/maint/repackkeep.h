// Keeping the original of an archive that is repacked: copied aside under a hidden name
// in its directory, and noted in the directory's repack journal, before the archiver
// runs; removed once the area file that names the new archive is in place. Where that
// area file is not written, the original comes back under its name and the new archive
// goes. By the journal, the run after one that was killed finishes or takes back its
// repacks as the area file names them.
#pragma once

#include <string>

#include "filebase/pass.h"

namespace kavrin {

// Keeps the original `source` of the entry `old_name` aside and notes the repack to
// `new_name` in the journal, before the archiver may change or remove the original;
// the repack becomes the last of `pass.repacked`. False (reported) when it cannot be
// kept: the archiver is then not to run.
[[nodiscard]] bool keep_original(AreaPass& pass, const std::string& old_name,
                                 const std::string& new_name, const std::string& source);

// The archiver failed on the last repack: its original comes back under its name and
// what it left under the new name goes.
void drop_failed_repack(AreaPass& pass);

// Once the area's area file was `written`, or not: each repack of the area is finished
// (the original's copy removed, its DESCRIPT.ION line renamed) or taken back (the
// entry named as before, the original in place, the new archive gone, reported).
void settle_repacks(AreaPass& pass, bool written);

// A run that ends while repacks of the area are open: they are finished where the area
// file was put in place, else taken back.
void settle_repacks_at_end(AreaPass& pass);

// Called by the reading of an area with its area file in the table, before the
// directory is searched for new files: the repacks a killed run left open there are
// finished where the area file names the new archive (which then counts as repacked,
// announced as its original was), else taken back.
void recover_repacks(AreaPass& pass);

}  // namespace kavrin
