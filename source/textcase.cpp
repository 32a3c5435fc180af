// The case of text.
#include "textcase.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kavrin {

namespace {

constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x80 * kEachByte;

uint64_t load_word(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, kWordBytes);
    return word;
}

// The word with the ASCII letters of its eight bytes made capitals, all at once: a
// byte below 128 from 'a' to 'z' loses its 0x20 bit; other bytes stay as they are.
uint64_t upper_word(uint64_t word) {
    const uint64_t low7 = word & ~kHighBits;
    const uint64_t from_a = low7 + (0x80 - 'a') * kEachByte;      // high bit: at least 'a'
    const uint64_t past_z = low7 + (0x80 - 'z' - 1) * kEachByte;  // high bit: beyond 'z'
    const uint64_t lower = from_a & ~past_z & ~word & kHighBits;
    return word ^ (lower >> 2);
}

// The last `n` bytes (fewer than eight) of the `size` bytes at `text`, in a word
// padded with zero bytes: cut out of the text's last word where it has one, else
// gathered byte by byte.
uint64_t load_tail(const char* text, size_t size, size_t n) {
    if (size >= kWordBytes) {
        const uint64_t word = load_word(text + size - kWordBytes);
        const int drop = static_cast<int>(kWordBytes - n) * 8;
        if constexpr (std::endian::native == std::endian::big) return word << drop;
        return word >> drop;
    }
    uint64_t word = 0;
    for (size_t i = 0; i < n; ++i) {
        word |= uint64_t{static_cast<unsigned char>(text[size - n + i])} << (8 * i);
    }
    return word;
}

// Whether the words hold the same bytes ignoring case.
bool same_words(uint64_t x, uint64_t y) {
    return x == y || upper_word(x) == upper_word(y);
}

int compare_bytes_with_capitals(const char* name, const char* capitals, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(upper_ascii(name[i]));
        const auto y = static_cast<unsigned char>(capitals[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The order of two different words by their first byte that differs.
int compare_differing_words(uint64_t x, uint64_t y) {
    // Loaded on a big-endian machine the first byte is the highest, on a little-endian
    // one the lowest.
    if constexpr (std::endian::native == std::endian::big) return x < y ? -1 : 1;
    const int shift = std::countr_zero(x ^ y) & ~7;
    return ((x >> shift) & 0xFF) < ((y >> shift) & 0xFF) ? -1 : 1;
}

// The first `n` bytes (at least eight) compared a word at a time from the front, the
// last word being the last eight bytes (overlapping bytes found equal already).
int compare_words_with_capitals(const char* name, const char* capitals, size_t n) {
    for (size_t at = 0;; at += kWordBytes) {
        if (n - at < kWordBytes) at = n - kWordBytes;
        const uint64_t x = upper_word(load_word(name + at));
        const uint64_t y = load_word(capitals + at);
        if (x != y) return compare_differing_words(x, y);
        if (at + kWordBytes == n) return 0;
    }
}

// How often a byte turns up in descriptions and names, higher for more often: the
// blank, then letters by their frequency in English text, digits and the usual
// punctuation; every other byte is taken to be rare.
int commonness(char c) {
    constexpr std::string_view kLettersByFrequency = "ZQXJKVBPYGFWMUCLDRHSNIOATE";
    if (c == ' ') return 40;
    const size_t letter = kLettersByFrequency.find(upper_ascii(c));
    if (letter != std::string_view::npos) return 10 + static_cast<int>(letter);
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-') return 5;
    return 0;
}

}  // namespace

int compare_with_capitals(std::string_view name, std::string_view capitals) {
    // Directory lookups compare many names: eight bytes at a time where they reach.
    const size_t n = std::min(name.size(), capitals.size());
    const int order = n < kWordBytes ? compare_bytes_with_capitals(name.data(), capitals.data(), n)
                                     : compare_words_with_capitals(name.data(), capitals.data(), n);
    if (order != 0) return order;
    return name.size() == capitals.size() ? 0 : (name.size() < capitals.size() ? -1 : 1);
}

uint64_t caseless_hash(std::string_view text) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    const size_t n = text.size();
    uint64_t hash = n;
    const auto mix = [&hash](uint64_t word) {
        hash = (hash ^ upper_word(word)) * kMix;
        hash ^= hash >> 29;
    };
    size_t at = 0;
    for (; n - at >= kWordBytes; at += kWordBytes) mix(load_word(text.data() + at));
    if (at < n) mix(load_tail(text.data(), n, n - at));
    return hash;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (b.size() != n) return false;
    if (n < kWordBytes) return same_words(load_tail(a.data(), n, n), load_tail(b.data(), n, n));
    // Whole words from the front, then the last eight bytes (overlapping bytes found
    // equal already).
    for (size_t at = 0; n - at > kWordBytes; at += kWordBytes) {
        if (!same_words(load_word(a.data() + at), load_word(b.data() + at))) return false;
    }
    const size_t last = n - kWordBytes;
    return same_words(load_word(a.data() + last), load_word(b.data() + last));
}

std::string lowname(std::string_view name) {
    return lower_copy(name);
}

size_t stristr(std::string_view text, std::string_view pattern) {
    if (text.empty()) return std::string_view::npos;
    if (pattern.size() > text.size()) return std::string_view::npos;
    if (pattern.empty()) return 0;
    // Only where the first character matches is the rest compared; a letter is looked
    // for in both cases, each with the library's fast search.
    const char up = upper_ascii(pattern[0]);
    const char low = lower_ascii(pattern[0]);
    const size_t last = text.size() - pattern.size();  // the last place a match can start
    size_t at_up = text.find(up);
    size_t at_low = up == low ? std::string_view::npos : text.find(low);
    for (;;) {
        const size_t i = std::min(at_up, at_low);
        if (i == std::string_view::npos || i > last) break;
        size_t k = 1;
        while (k < pattern.size() && upper_ascii(text[i + k]) == upper_ascii(pattern[k])) ++k;
        if (k == pattern.size()) return i;
        if (i == at_up) {
            at_up = text.find(up, i + 1);
        } else {
            at_low = text.find(low, i + 1);
        }
    }
    return std::string_view::npos;
}

CaselessSearch::CaselessSearch(std::string_view pattern)
    : pattern_(pattern), capitals_(upper_copy(pattern)) {
    for (size_t i = 1; i < capitals_.size(); ++i) {
        if (commonness(capitals_[i]) < commonness(capitals_[anchor_])) anchor_ = i;
    }
    if (!capitals_.empty()) {
        anchor_upper_ = capitals_[anchor_];
        anchor_lower_ = lower_ascii(anchor_upper_);
    }
}

size_t CaselessSearch::find(std::string_view text) const {
    const size_t n = capitals_.size();
    if (text.empty() || n > text.size()) return std::string_view::npos;
    if (n == 0) return 0;
    // The anchor byte of a match starting at i stands at i + anchor_; only where it
    // does, in either case, is the whole pattern compared.
    const std::string_view places = text.substr(anchor_, text.size() - n + 1);
    size_t at_upper = places.find(anchor_upper_);
    size_t at_lower =
        anchor_upper_ == anchor_lower_ ? std::string_view::npos : places.find(anchor_lower_);
    for (;;) {
        const size_t i = std::min(at_upper, at_lower);
        if (i == std::string_view::npos) return i;
        if (compare_with_capitals(text.substr(i, n), capitals_) == 0) return i;
        if (i == at_upper) {
            at_upper = places.find(anchor_upper_, i + 1);
        } else {
            at_lower = places.find(anchor_lower_, i + 1);
        }
    }
}

}  // namespace kavrin
