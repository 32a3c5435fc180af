// Moving and removing files. A move renames where it can, else copies beside the
// target and renames over it, removing the source only once the target is complete.
#pragma once

#include <string_view>

#include "platform/doserr.h"

namespace kavrin {

// Moves a file; after a failure, which is reported, its error (5 for a link). The
// source is removed only once the target is complete; an existing target is replaced.
// A source or target that is a symbolic link is reported and left alone.
dos::Status move_file(std::string_view source, std::string_view target);

// How a move to a name that must be free ended.
enum class FreeMove { moved, name_taken, failed };

// Moves a file to `target` as move_file does, but never over an existing file: with
// `target` taken nothing is done or reported (name_taken); failed after a reported
// failure.
FreeMove move_file_to_free_name(std::string_view source, std::string_view target);

// Removes a file; one that is not there is no error. The error when it could not be
// removed.
[[nodiscard]] dos::Status remove_if_present(std::string_view path);

}  // namespace kavrin
