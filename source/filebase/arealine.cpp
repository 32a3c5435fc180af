// The lines of an area file as read.
#include "filebase/arealine.h"

#include <cstdint>
#include <cstring>

#include "model/sizes.h"
#include "text/dospath.h"
#include "text/textedit.h"

namespace kavrin {

namespace {

constexpr size_t kFileWordMax = 13;  // longest first word of a file line

// A separator or a drive's colon: a name holding one is a path.
bool is_path_char(char c) {
    return c == '\\' || c == '/' || c == ':';
}

bool is_control(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Whether one of the eight bytes of `word` is below 0x21, as every white byte is. A
// byte at or above 0x80 never counts, nor (the borrow running only upwards from a byte
// that counts) does a byte above one that counts make the answer wrong.
bool has_byte_below_0x21(uint64_t word) {
    constexpr uint64_t kEachByte = 0x0101010101010101ULL;
    return ((word - 0x21 * kEachByte) & ~word & (0x80 * kEachByte)) != 0;
}

// Whether the first word of a file line can be a name: a name that holds a path
// could reach files outside the area, which are later killed or moved; control bytes
// make no name, and shown in a report they could drive the terminal. One pass looks
// for both.
bool is_safe_name(std::string_view word) {
    char before = '\0';
    for (const char c : word) {
        if (is_path_char(c) || is_control(c) || (c == '.' && before == '.')) return false;
        before = c;
    }
    return true;
}

}  // namespace

// Eight bytes holding no white byte are passed at once.
size_t line_word_end(std::string_view line) {
    constexpr size_t kWordBytes = sizeof(uint64_t);
    size_t i = 0;
    for (uint64_t word; line.size() - i >= kWordBytes; i += kWordBytes) {
        std::memcpy(&word, line.data() + i, kWordBytes);
        if (has_byte_below_0x21(word)) break;
    }
    while (i < line.size() && !is_white(line[i])) ++i;
    return i;
}

bool is_file_line(std::string_view line, size_t name_end) {
    if (line.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(line[0]);
    if (first == '-' || !is_name_char(first)) return false;
    const std::string_view word = line.substr(0, name_end);
    if (word.size() > kFileWordMax) return false;
    if (!is_safe_name(word)) return false;  // the line stays a comment
    // No DOS name has 13 characters, and the name field holds 12: such a line stays
    // a comment, written back as it was.
    return word.size() <= kNameLen;
}

}  // namespace kavrin
