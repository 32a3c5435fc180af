// The run's work directory: "temp.NNN" made under a parent directory, with what killed
// runs left there removed first, and emptied again when the run is done with it.
#pragma once

#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace kavrin {

// Creates "temp.NNN" (first free number 000-999) under `parent` (with trailing
// backslash) and returns it with a trailing backslash; the error of the last try when
// none could be made. The directory carries this run's owner mark; work directories
// and temporary files that killed runs left under `parent` are removed first.
dos::Result<std::string> make_temp_dir(std::string_view parent);
// Removes everything inside `dir` (no trailing backslash): files, links (never
// followed) and, with `recurse`, real subdirectories with their contents. False when
// something could not be removed: each such failure is reported here, so the caller
// has nothing more to report. A directory that is not there holds nothing.
bool delete_tree(std::string_view dir, bool recurse);

}  // namespace kavrin
