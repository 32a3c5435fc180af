// Laying out lines of description text: where a line may break, and widening a line
// to a width by its blanks.
#pragma once

#include <cstddef>
#include <string>

namespace kavrin {

// Widens a line to `width` (at most 255) by adding blanks beside its blanks.
void justify_line(std::string& line, size_t width);

// The character when a line may be broken right after / right before it, else 0.
char is_break_after(char c);
char is_break_before(char c);

}  // namespace kavrin
