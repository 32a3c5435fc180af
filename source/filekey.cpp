// The comparison key of a file name.
#include "filekey.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kavrin {

namespace {

constexpr size_t kWordLen = 13;  // the part of the name's first word that is read
constexpr size_t kBaseLen = 8;
constexpr size_t kExtLen = 3;
constexpr size_t kExtColumn = kBaseLen + 1;
static_assert(kExtColumn + kExtLen == kFileKeyLen);

}  // namespace

namespace {

constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kLow7 = 0x7F * kEachByte;
constexpr uint64_t kBlanks = ' ' * kEachByte;

uint64_t load_word(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, kWordBytes);
    return word;
}

// The high bit of each byte of the word that is zero, and no other bit.
uint64_t zero_bytes(uint64_t word) {
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The place of the first blank or dot among the eight bytes at `p`, or 8.
size_t first_blank_or_dot(const char* p) {
    const uint64_t word = load_word(p);
    const uint64_t hits = zero_bytes(word ^ kBlanks) | zero_bytes(word ^ ('.' * kEachByte));
    if (hits == 0) return kWordBytes;
    if constexpr (std::endian::native == std::endian::big) return std::countl_zero(hits) / 8;
    return std::countr_zero(hits) / 8;
}

// The word with its bytes from place `n` (below 8) on made blanks.
uint64_t blanked_from(uint64_t word, size_t n) {
    if (n == 0) return kBlanks;
    const int kept_bits = static_cast<int>(n) * 8;
    const uint64_t kept = std::endian::native == std::endian::big
                              ? ~uint64_t{0} << (64 - kept_bits)
                              : ~uint64_t{0} >> (64 - kept_bits);
    return (word & kept) | (kBlanks & ~kept);
}

}  // namespace

void put_file_key(std::string_view name, char* out) {
    // The word's bytes in a blank-filled buffer: a blank ends the base and the
    // extension as the end of the read part does, so both are found without bounds.
    char word[2 * kWordBytes];
    std::memset(word, ' ', sizeof word);
    const size_t n = std::min(name.size(), kWordLen);
    if (n >= kWordBytes) {
        // The first eight bytes and the last eight, which may overlap.
        std::memcpy(word, name.data(), kWordBytes);
        std::memcpy(word + n - kWordBytes, name.data() + n - kWordBytes, kWordBytes);
    } else {
        for (size_t i = 0; i < n; ++i) word[i] = name[i];
    }
    size_t stop = first_blank_or_dot(word);
    if (stop == kWordBytes) stop += first_blank_or_dot(word + kWordBytes);  // found by byte 13
    // The base up to its first dot, cut to 8 columns, then the extension behind it:
    // DOS names have at most 8 + 3 characters, longer parts are cut to their columns.
    const uint64_t base = load_word(word);
    const uint64_t key_base = stop >= kBaseLen ? base : blanked_from(base, stop);
    std::memcpy(out, &key_base, kWordBytes);
    std::memset(out + kBaseLen, ' ', kFileKeyLen - kBaseLen);
    if (word[stop] == '.') {
        for (size_t k = 0; k < kExtLen && word[stop + 1 + k] != ' '; ++k) {
            out[kExtColumn + k] = word[stop + 1 + k];
        }
    }
}

FileKey make_file_key(std::string_view name) {
    FileKey key;
    put_file_key(name, key.text);
    return key;
}

}  // namespace kavrin
