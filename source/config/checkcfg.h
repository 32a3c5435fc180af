// The check after reading: completes the configured file and directory names with
// the home directory, checks that what the run needs exists, and counts problems.
#pragma once

#include <string>

#include "config/config.h"

namespace kavrin {

// Reports every problem at once and returns their number (0: all is well). Makes
// bare names absolute, resolves the header and footer lists, fills empty message
// paths and addresses, switches an ambiguous notify type off and empties the names
// of rule files that do not exist.
int checkcfg(Config& cfg, const std::string& home_dir);

}  // namespace kavrin
