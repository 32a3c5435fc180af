// Reading the console grid in tests: a row's text, or the columns left..right of it
// (1-based, as the console counts), and the whole grid to compare before and after.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace testutil {

std::string row(int y);
std::string row_part(int y, int left, int right);

// Every cell of the grid, row by row.
using Screen = std::vector<con::Cell>;
Screen snapshot();
// Whether two grids hold the same characters in the same colours.
bool same(const Screen& a, const Screen& b);

}  // namespace testutil
