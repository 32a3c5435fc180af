// Moving and removing files. A move renames where it can, else copies beside the
// target and renames over it, removing the source only once the target is complete.
#pragma once

#include <string_view>

namespace kavrin {

// Moves a file: 0 when moved, 1 after a reported failure. The source is removed only
// once the target is complete; an existing target is replaced. A source or target
// that is a symbolic link is reported and left alone.
int move_file(std::string_view source, std::string_view target);

// Removes a file; one that is not there is no error. False (doserrno set) when it
// could not be removed.
[[nodiscard]] bool remove_if_present(std::string_view path);

}  // namespace kavrin
