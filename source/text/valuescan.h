// Reading the parts of a value text: the items of a comma list and a number as C's
// "%i" reads it. Used by the configuration reader, the template engine and the
// exception lists alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavrin {

// The items of a comma list: items empty between two commas are skipped, the others
// trimmed.
std::vector<std::string> split_list(std::string_view value);

// A signed number as C's "%i" reads it: optional sign, then decimal digits, hex
// digits after 0x or octal digits after a leading 0, up to the first character that
// does not fit. False when the value does not begin with a number.
bool scan_number(std::string_view value, long& result);

}  // namespace kavrin
