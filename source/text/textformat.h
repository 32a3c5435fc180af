// printf into a std::string.
#pragma once

#include <string>

namespace kavrin {

// The text is replaced / appended.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kavrin
