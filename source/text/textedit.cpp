// Editing text in place.
#include "text/textedit.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kavrin {

namespace {

constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr uint64_t kEightBlanks = 0x2020202020202020ULL;

}  // namespace

// A run of blanks is passed eight bytes at a time, the first other byte of a word found
// by its position; any other white byte is passed one at a time.
size_t white_prefix(std::string_view text) {
    size_t at = 0;
    for (;;) {
        while (text.size() - at >= kWordBytes) {
            uint64_t word;
            std::memcpy(&word, text.data() + at, kWordBytes);
            // Each byte that equals a blank becomes zero in `other`, so a word of eight blanks is
            // zero as a whole.
            const uint64_t other = word ^ kEightBlanks;
            if (other == 0) {
                at += kWordBytes;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                // On a little-endian machine the first text byte is the lowest, so the count of
                // zero low bits divided by 8 is the index of the first non-blank byte. For "  ab"
                // and four more bytes, 'a' XOR blank is 0x41, the count is 16, and `at` moves by
                // 2. Elsewhere the word loop just stops here and bytes are tested one by one.
                at += static_cast<size_t>(std::countr_zero(other)) / 8;
            }
            break;
        }
        // A white byte that is not a blank (TAB, LF, CR and the like) is passed alone, and then
        // the word scan resumes.
        if (at == text.size() || !is_white(text[at])) return at;
        ++at;
    }
}

char first_nonblank(std::string_view text) {
    return first_nonblank(text, white_prefix(text));
}

char first_nonblank(std::string_view text, size_t at) {
    constexpr size_t kLookPast = 30;
    // A prefix of 30 or more white characters yields the 31st character whatever it is. An
    // all-white text shorter than that yields 0.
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
    return rtrim_view(text.substr(white_prefix(text)));
}

std::string_view rtrim_view(std::string_view text) {
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return text;
}

void trim(std::string& text) {
    // Trailing white space is cut first, so the erase at the front shifts fewer bytes.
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
