// Wildcard patterns: "*", "?", sets in brackets with ranges and negation, and the
// backslash escape; matched case-sensitively by match_pattern, ignoring ASCII case by
// match_name, with reports of malformed patterns under a label.
#pragma once

#include <string_view>

namespace kavrin {

// Where match_checked sends its reports of malformed patterns: a finished text that
// the program shows and logs at output level 0 (main points it at logtext). Null, the
// default, reports nothing.
using PatternReport = void (*)(std::string_view text);
PatternReport& report_hook();

// Results of match_pattern.
constexpr int kMatch = 1;
constexpr int kPatternEnded = 2;
constexpr int kTextEnded = 3;
constexpr int kNotInSet = 4;
constexpr int kLiteralDiffers = 5;
constexpr int kMalformed = 6;

// Syntax errors of check_pattern.
constexpr int kPatternOk = 0;
constexpr int kEscapeAtEnd = -1;
constexpr int kRangeOpen = -2;
constexpr int kSetOpen = -3;
constexpr int kSetEmpty = -4;

bool has_wildcards(std::string_view pattern);
bool check_pattern(std::string_view pattern, int& error);
int match_pattern(std::string_view pattern, std::string_view text);
// 1 for a match; reports malformed patterns under a non-empty label.
int match_checked(std::string_view pattern, std::string_view text, std::string_view label);
int match_name(std::string_view pattern, std::string_view text, std::string_view label);

}  // namespace kavrin
