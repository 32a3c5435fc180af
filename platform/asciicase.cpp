// The case of ASCII letters.
#include "platform/asciicase.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace dos {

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

}  // namespace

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

bool equal_ignore_case(std::string_view a, std::string_view b) {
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

int compare_ignore_case(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(upper_ascii(a[i]));
        const unsigned char y = static_cast<unsigned char>(upper_ascii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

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

}  // namespace dos
