// Small text routines used by every module.
#include "strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sizes.h"

namespace kavrin {

namespace {

// The IBMTOASC replacements of the bytes 128 to 255: accented letters lose their
// accents (umlauts become two letters), line drawing becomes | - = + #, and the
// non-breaking blank a plain blank.
// clang-format off
const char* const kHighAscii[128] = {
    // 0x80
    "C", "ue", "e", "a", "ae", "a", "a", "c", "e", "ee", "e", "ie", "i", "i", "Ae", "A",
    // 0x90
    "E", "ae", "AE", "o", "oe", "o", "u", "u", "ye", "Oe", "Ue", "c", "P", "Y", "Pt", "f",
    // 0xA0
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "!", "1/2", "1/4", "!", "<", ">",
    // 0xB0
    "#", "#", "#", "|", "|", "|", "|", "+", "+", "|", "|", "+", "+", "+", "+", "+",
    // 0xC0
    "+", "-", "-", "|", "-", "+", "|", "|", "+", "+", "=", "=", "|", "=", "+", "=",
    // 0xD0
    "-", "=", "-", "+", "+", "+", "+", "|", "+", "+", "+", "#", "n", "|", "|", "~",
    // 0xE0
    "a", "ss", "c", "p", "S", "s", "m", "t", "F", "T", "O", "d", "8", "O", "E", "#",
    // 0xF0
    "=", "+-", ">=", "<=", "|", "|", "/", "~", "o", ".", "-", "/", "^n", "^2", "*", " ",
};
// clang-format on

// One-character texts of the bytes 32 to 127 (127 shows as "#").
struct LowAsciiTable {
    // Row i holds byte 32 + i and its terminator, so a lookup is text[ch - 32]; the 96 rows reach
    // byte 127.
    char text[96][2];
    LowAsciiTable() {
        for (int i = 0; i < 96; ++i) {
            text[i][0] = static_cast<char>(32 + i);
            text[i][1] = '\0';
        }
        // Row 95 is byte 127, which shows as '#' rather than as itself.
        text[127 - 32][0] = '#';
    }
};

}  // namespace

bool is_white(char c) {
    // A blank or one of the control bytes 9 to 13 (tab, line feed, vertical tab, form feed,
    // carriage return).
    return c == ' ' || (c >= 9 && c <= 13);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Only A to Z change; every other byte, the high ones included, comes back as it is.
char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

void to_lower_ascii(std::string& text) {
    for (char& c : text) c = lower_ascii(c);
}

void to_upper_ascii(std::string& text) {
    for (char& c : text) c = upper_ascii(c);
}

std::string lower_copy(std::string_view text) {
    std::string out(text);
    to_lower_ascii(out);
    return out;
}

std::string upper_copy(std::string_view text) {
    std::string out(text);
    to_upper_ascii(out);
    return out;
}

// Texts of different lengths never match; bytes are compared after upper_ascii, so only ASCII
// letters fold.
bool equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    }
    return true;
}

// Text with no number gives 0; scan_decimal applies the sign modulo 2^32, so "-5" comes back as -5
// after the cast.
int32_t to_long(std::string_view text) {
    uint32_t value = 0;
    scan_decimal(text, value);
    return static_cast<int32_t>(value);
}

// Skips leading blanks and one sign, then reads digits. Returns the index just past the last
// digit, or 0 with `value` 0 when no digit follows. Example: "  -12x" reads 12, stores 0u - 12 and
// returns 5.
size_t scan_decimal(std::string_view text, uint32_t& value) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !is_digit(text[i])) return 0;
    uint32_t number = 0;  // unsigned, so that an overflow wraps
    for (; i < text.size() && is_digit(text[i]); ++i) {
        number = number * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    value = negative ? 0u - number : number;
    return i;
}

// Looks at the first 30 characters only: the first nonblank among them, '\0' when the text ends
// first, otherwise the character at index 30, blank or not.
char first_nonblank(std::string_view text) {
    constexpr size_t kLookPast = 30;
    for (size_t i = 0; i < kLookPast; ++i) {
        if (i >= text.size()) return '\0';
        if (!is_white(text[i])) return text[i];
    }
    return kLookPast < text.size() ? text[kLookPast] : '\0';
}

std::string lowname(std::string_view name) {
    return lower_copy(name);
}

void ltrim(std::string& text) {
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    text.erase(0, i);
}

void rtrim(std::string& text) {
    size_t n = text.size();
    while (n > 0 && is_white(text[n - 1])) --n;
    text.resize(n);
}

// Narrows the view without copying; an all-blank text gives an empty view.
std::string_view trim_view(std::string_view text) {
    while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return text;
}

void trim(std::string& text) {
    rtrim(text);
    ltrim(text);
}

// Finds the first match, ignoring case; an empty text never matches, not even an empty pattern,
// while an empty pattern in a nonempty text matches at 0.
size_t stristr(std::string_view text, std::string_view pattern) {
    if (text.empty()) return std::string_view::npos;
    if (pattern.size() > text.size()) return std::string_view::npos;
    for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (equal_ignore_case(text.substr(i, pattern.size()), pattern)) return i;
    }
    return std::string_view::npos;
}

// An empty marker lets every description count; otherwise an empty description does not, and any
// other counts unless it contains the marker, ignoring case.
bool has_description(std::string_view description, std::string_view missing_descr) {
    if (missing_descr.empty()) return true;
    if (description.empty()) return false;
    return stristr(description, missing_descr) == std::string_view::npos;
}

// A plain mark cuts the line at its first match at or after `from`, then drops trailing blanks
// whether it matched or not; a `from` past the end skips the search but not the trim.
void cut_at_mark(std::string& line, std::string_view mark, size_t buffer_size, size_t from) {
    if (mark.empty()) return;
    if (mark[0] != '~') {
        if (from < line.size()) {
            size_t at = stristr(std::string_view(line).substr(from), mark);
            if (at != std::string_view::npos) line.resize(from + at);
        }
        rtrim(line);
        return;
    }
    // A "~" mark asks for a line break before its text; the line feed needs a place,
    // so the line is first shortened to leave room for it in the caller's buffer.
    if (buffer_size >= 2 && line.size() > buffer_size - 2) line.resize(buffer_size - 2);
    std::string_view text = mark.substr(1);
    if (text.empty() || from >= line.size()) return;
    size_t at = stristr(std::string_view(line).substr(from), text);
    if (at == std::string_view::npos) return;
    at += from;
    // The break goes before the first match at or after `from`, but not at the line's very start,
    // where it would open an empty line. Example: mark "~Note" on "abc note x" gives "abc \nnote
    // x".
    if (at > 0) line.insert(at, 1, '\n');
}

void replace_char(std::string& text, char old_char, char new_char) {
    std::replace(text.begin(), text.end(), old_char, new_char);
}

void append_spaces(std::string& text, int count) {
    if (count > 0) text.append(static_cast<size_t>(count), ' ');
}

void pad_to_width(std::string& text, size_t width) {
    text.resize(width, ' ');
}

// Widens the gaps left to right, pass after pass, until the line reaches the width (at most
// kLineLen); a line without blanks stays short. Example: "a b c" to 9: the first pass adds two
// blanks to the first gap and one to the second ("a   b  c", 8); the next pass, now counting 5
// blanks, adds the last one to the first gap.
void justify_line(std::string& line, size_t width) {
    width = std::min(width, kLineLen);
    std::string work;
    while (line.size() < width) {
        const size_t blanks = static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
        if (blanks == 0) return;
        size_t missing = width - line.size();
        work.clear();
        for (char c : line) {
            work += c;
            if (c != ' ') continue;
            // Blanks go to the left-most gaps first: one more per blank while some
            // are missing, and a second one while more are missing than there are
            // blanks.
            if (missing > 0) {
                work += ' ';
                --missing;
            }
            if (missing > blanks) {
                work += ' ';
                --missing;
            }
        }
        line.swap(work);
    }
}

// A field whose separator is missing keeps its value, except the point, which falls to 0. The zone
// is read from the start when a ':' exists, the net from the digits right before the '/', the node
// after it, the domain after '@' (at most kDomainLen). Example: "2:240/1.5@fidonet" gives 2, 240,
// 1, 5 and "fidonet".
void parse_address(std::string_view text, fido_addr& address) {
    constexpr auto npos = std::string_view::npos;
    if (text.find(':') != npos) address.zone = static_cast<uint16_t>(to_long(text));
    size_t slash = text.find('/');
    if (slash != npos) {
        size_t start = slash;
        while (start > 0 && is_digit(text[start - 1])) --start;
        uint16_t net = 0;
        for (size_t i = start; i < slash; ++i) {
            net = static_cast<uint16_t>(net * 10 + (text[i] - '0'));
        }
        address.net = net;
        address.node = static_cast<uint16_t>(to_long(text.substr(slash + 1)));
    }
    size_t dot = text.find('.');
    address.point = dot != npos ? static_cast<uint16_t>(to_long(text.substr(dot + 1))) : 0;
    size_t at = text.find('@');
    if (at != npos) address.domain = std::string(text.substr(at + 1, kDomainLen));
}

// Leaves out a zero zone, a net that is zero along with the zone, and a point when it or the node
// is zero: {2, 240, 1, 0} gives "2:240/1", {0, 0, 5, 0} gives "5".
std::string format_address(const fido_addr& address) {
    std::string out;
    if (address.zone != 0) append_format(out, "%u:", static_cast<unsigned>(address.zone));
    if (address.zone != 0 || address.net != 0) {
        append_format(out, "%u/", static_cast<unsigned>(address.net));
    }
    append_format(out, "%u", static_cast<unsigned>(address.node));
    if (address.point != 0 && address.node != 0) {
        append_format(out, ".%u", static_cast<unsigned>(address.point));
    }
    if (!address.domain.empty()) {
        out += '@';
        out += address.domain;
    }
    return out;
}

// Returns false for an address whose zone, net and node are all set; otherwise replaces it whole,
// point and domain included, with `own` and returns true.
bool default_address(fido_addr& address, const fido_addr& own) {
    if (address.zone != 0 && address.net != 0 && address.node != 0) return false;
    address = own;
    return true;
}

const char* ibm_to_ascii(uint8_t ch) {
    static const LowAsciiTable low;
    if (ch >= 128) return kHighAscii[ch - 128];
    if (ch >= 32) return low.text[ch - 32];
    return "";  // control characters have no replacement; convert_char copies them
}

// `out` needs four bytes: the longest replacement, three characters, and its terminator. Strip
// mode drops bytes from 128 up and returns 0; IBMTOASC mode replaces bytes from 32 up through the
// tables; every other byte or mode is copied as one character.
int convert_char(char out[4], uint8_t ch, int mode) {
    if (mode == kConvertStrip && ch >= 128) {
        out[0] = '\0';
        return 0;
    }
    if (mode == kConvertIbmToAsc && ch >= 32) {
        const char* replacement = ibm_to_ascii(ch);
        size_t n = std::strlen(replacement);  // 1 to 3
        std::memcpy(out, replacement, n + 1);
        return static_cast<int>(n);
    }
    out[0] = static_cast<char>(ch);
    out[1] = '\0';
    return 1;
}

// Returns the character itself when a line may break after it, '\0' otherwise; is_break_before
// works the same way for blanks and opening brackets.
char is_break_after(char c) {
    static constexpr std::string_view kBreakAfter = "/-:;,.!?&)]}=\\+*_";
    return kBreakAfter.find(c) != std::string_view::npos ? c : '\0';
}

char is_break_before(char c) {
    if (is_white(c)) return c;
    return (c == '(' || c == '[' || c == '{' || c == '#') ? c : '\0';
}

namespace {

// Formats first into a stack buffer from a copy of `args`, since vsnprintf uses the list up; a
// longer result is formatted again straight into `out`, with one byte for the terminator that the
// last resize cuts off. A failed or empty format appends nothing. Example: 300 characters grow
// `out` by 301, then shrink it by one.
void vappend(std::string& out, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n <= 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + old, static_cast<size_t>(n) + 1, format, args);
    out.resize(old + static_cast<size_t>(n));
}

}  // namespace

std::string format_text(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
    return out;
}

void append_format(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vappend(out, format, args);
    va_end(args);
}

}  // namespace kavrin
