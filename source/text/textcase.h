// The case of text: ASCII letters changed, compared and searched ignoring case, and
// names lower-cased for reports. Every other byte keeps its case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/asciicase.h"

namespace kavrin {

using dos::caseless_hash;
using dos::compare_ignore_case;
using dos::compare_with_capitals;
using dos::equal_ignore_case;
using dos::lower_ascii;
using dos::lower_copy;
using dos::to_lower_ascii;
using dos::to_upper_ascii;
using dos::upper_ascii;
using dos::upper_copy;

// A lower-cased copy of a name or path, for reports.
std::string lowname(std::string_view name);

// Position of the first occurrence ignoring case, or npos. An empty pattern is found
// at 0 in a non-empty text and not in an empty text.
size_t stristr(std::string_view text, std::string_view pattern);

// A search ignoring case for one pattern in many texts, prepared once: the pattern in
// capitals, and the byte of it that ordinary text holds least often, looked for first.
// find() answers as stristr.
class CaselessSearch {
  public:
    explicit CaselessSearch(std::string_view pattern = {});
    std::string_view pattern() const { return pattern_; }
    size_t find(std::string_view text) const;

  private:
    std::string pattern_;   // as given
    std::string capitals_;  // with its ASCII letters in capitals
    size_t anchor_ = 0;     // the place in the pattern of the byte looked for first
    char anchor_upper_ = '\0';
    char anchor_lower_ = '\0';
};

}  // namespace kavrin
