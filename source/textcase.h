// The case of text: ASCII letters changed, compared and searched ignoring case, and
// names lower-cased for reports. Every other byte keeps its case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/asciicase.h"

namespace kavrin {

using dos::compare_ignore_case;
using dos::equal_ignore_case;
using dos::lower_ascii;
using dos::lower_copy;
using dos::to_lower_ascii;
using dos::to_upper_ascii;
using dos::upper_ascii;
using dos::upper_copy;

// A lower-cased copy of a name or path, for reports.
std::string lowname(std::string_view name);

// Orders a name against one in capitals: the name's letters compared as capitals,
// bytes as unsigned, as compare_ignore_case orders them with one side folded already.
// Negative, 0 or positive.
int compare_with_capitals(std::string_view name, std::string_view capitals);

// Position of the first occurrence ignoring case, or npos. An empty pattern is found
// at 0 in a non-empty text and not in an empty text.
size_t stristr(std::string_view text, std::string_view pattern);

}  // namespace kavrin
