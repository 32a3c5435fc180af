// Reading the console grid in tests: a row's text, or the columns left..right of it
// (1-based, as the console counts).
#pragma once

#include <string>

namespace testutil {

std::string row(int y);
std::string row_part(int y, int left, int right);

}  // namespace testutil
