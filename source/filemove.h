// Moving a file: renamed where it can be, else copied beside the target and renamed
// over it, the source removed only once the target is complete.
#pragma once

#include <string_view>

namespace kavrin {

// Moves a file: 0 when moved, 1 after a reported failure. The source is removed only
// once the target is complete; an existing target is replaced. A source or target
// that is a symbolic link is reported and left alone.
int move_file(std::string_view source, std::string_view target);

}  // namespace kavrin
