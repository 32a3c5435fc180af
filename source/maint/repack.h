// Repacking: a new archive handed to the configured archiver (REPACKCOMMAND, no
// shell) with the comment file "header.txt" written for it; a converted file takes
// REPACKEXTENSION, its DESCRIPT.ION line follows it and the run's repack totals grow;
// the archiver's exit levels decide whether a file it failed on is trashed.
#pragma once

#include "filebase/pass.h"

namespace kavrin {

enum class RepackResult {
    converted,  // the entry carries its new name and size
    failed,     // the entry is unchanged
    trashed,    // the entry has left the file table
};

// Repacks the file of `entry`, an entry of the file table of the area in work.
[[nodiscard]] RepackResult repack_file(AreaPass& pass, FileEntry& entry);

}  // namespace kavrin
