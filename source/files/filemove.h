// Moving and removing files. A move renames where it can, else copies beside the
// target and renames over it, removing the source only once the target is complete.
#pragma once

#include <string_view>

#include "platform/doserr.h"

namespace kavrin {

// Where a move's failure is reported: the log, or the log and the notify log.
enum class MoveReport { log, log_and_notify };

// Moves a file; false after a failure, which the move has reported with its error, so
// that the caller has nothing more to report. The source is removed only once the
// target is complete; an existing target is replaced. A source or target that is a
// symbolic link is reported and left alone.
bool move_file(std::string_view source, std::string_view target,
               MoveReport report = MoveReport::log);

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
