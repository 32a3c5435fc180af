// Small text routines used by every module: whitespace and case, padding and
// justification, FidoNet address text, character conversion and break characters.
// Whitespace is TAB, LF, VT, FF, CR and blank; case changes touch ASCII letters only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "types.h"

namespace kavrin {

bool is_white(char c);
bool is_digit(char c);
char lower_ascii(char c);
char upper_ascii(char c);
void to_lower_ascii(std::string& text);
void to_upper_ascii(std::string& text);
std::string lower_copy(std::string_view text);
std::string upper_copy(std::string_view text);
bool equal_ignore_case(std::string_view a, std::string_view b);

// 32-bit value of a decimal text: leading whitespace, optional sign, digits; no digits
// give 0; overflow wraps.
int32_t to_long(std::string_view text);
// The same reading, telling how many characters it took: 0 when no digit follows the
// whitespace and sign (the value is then 0), as "%u" fails.
size_t scan_decimal(std::string_view text, uint32_t& value);

// The first non-white character, looking past at most 30 white characters (with more
// the 31st is returned); 0 for an empty or all-white text of at most 30 characters.
char first_nonblank(std::string_view text);

// A lower-cased copy of a name or path, for reports.
std::string lowname(std::string_view name);

void ltrim(std::string& text);
void rtrim(std::string& text);
void trim(std::string& text);
// The text without its leading and trailing whitespace.
std::string_view trim_view(std::string_view text);

// Position of the first occurrence ignoring case, or npos. An empty pattern is found
// at 0 in a non-empty text and not in an empty text.
size_t stristr(std::string_view text, std::string_view pattern);

// Whether a description counts as a real one, given the MISSINGDESCR text.
bool has_description(std::string_view description, std::string_view missing_descr);

// Applies an end-of-line mark to a line (see the file-line formatter); `buffer_size`
// is the caller's buffer (1024), so a "~" mark first shortens the line to 1022.
// `from` is where the search for the mark starts (the description column).
void cut_at_mark(std::string& line, std::string_view mark, size_t buffer_size, size_t from = 0);

void replace_char(std::string& text, char old_char, char new_char);
void append_spaces(std::string& text, int count);
// Pads with blanks to `width`, or cuts to it.
void pad_to_width(std::string& text, size_t width);
// Widens a line to `width` (at most 255) by adding blanks beside its blanks.
void justify_line(std::string& line, size_t width);

void parse_address(std::string_view text, fido_addr& address);
std::string format_address(const fido_addr& address);
// Replaces the whole address by `own` when zone, net or node is 0: true then.
bool default_address(fido_addr& address, const fido_addr& own);

// Conversion modes.
constexpr int kConvertNone = 0;
constexpr int kConvertStrip = 1;
constexpr int kConvertIbmToAsc = 2;
// The converted form of one character (0 to 3 characters) into `out` (4 bytes, zero
// terminated); returns its length.
int convert_char(char out[4], uint8_t ch, int mode);
// The IBMTOASC replacement of a byte from 32 on.
const char* ibm_to_ascii(uint8_t ch);

// The character when a line may be broken right after / right before it, else 0.
char is_break_after(char c);
char is_break_before(char c);

// printf into a std::string (the text is replaced / appended).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kavrin
