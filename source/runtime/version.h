// The program's description line.
#pragma once

namespace kavrin {

void print_version_line();

}  // namespace kavrin
