// Editing text in place.
#include "textedit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kavrin {

namespace {

constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr uint64_t kEightBlanks = 0x2020202020202020ULL;

bool eight_blanks_at(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, kWordBytes);
    return word == kEightBlanks;
}

// Where the white space at the front of `text` ends. Continuation lines of area files
// begin with some thirty blanks: a run of blanks is passed eight bytes at a time, any
// other white byte (and a blank run's end) one at a time.
size_t white_prefix(std::string_view text) {
    size_t at = 0;
    for (;;) {
        while (text.size() - at >= kWordBytes && eight_blanks_at(text.data() + at)) {
            at += kWordBytes;
        }
        if (at == text.size() || !is_white(text[at])) return at;
        ++at;
    }
}

}  // namespace

char first_nonblank(std::string_view text) {
    constexpr size_t kLookPast = 30;
    const size_t at = white_prefix(text);
    if (at < kLookPast && at < text.size()) return text[at];
    return kLookPast < text.size() ? text[kLookPast] : '\0';
}

void ltrim(std::string& text) {
    text.erase(0, white_prefix(text));
}

void rtrim(std::string& text) {
    size_t n = text.size();
    while (n > 0 && is_white(text[n - 1])) --n;
    text.resize(n);
}

std::string_view trim_view(std::string_view text) {
    text.remove_prefix(white_prefix(text));
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return text;
}

void trim(std::string& text) {
    rtrim(text);
    ltrim(text);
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

}  // namespace kavrin
