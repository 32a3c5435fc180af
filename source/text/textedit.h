// Editing text in place: whitespace (TAB, LF, VT, FF, CR and blank) and trimming it,
// padding with blanks to a width, replacing a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrin {

constexpr bool is_white(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// The first non-white character, looking past at most 30 white characters (with more
// the 31st is returned); 0 for an empty or all-white text of at most 30 characters.
char first_nonblank(std::string_view text);
// The same, for a text whose white space at the front (white_prefix) is `white` long.
char first_nonblank(std::string_view text, size_t white);
// How long the white space at the front of `text` is.
size_t white_prefix(std::string_view text);

void ltrim(std::string& text);
void rtrim(std::string& text);
void trim(std::string& text);
// The text without its leading and trailing whitespace.
std::string_view trim_view(std::string_view text);
// The text without its trailing whitespace.
std::string_view rtrim_view(std::string_view text);

void replace_char(std::string& text, char old_char, char new_char);
void append_spaces(std::string& text, int count);
// Pads with blanks to `width`, or cuts to it.
void pad_to_width(std::string& text, size_t width);

}  // namespace kavrin
