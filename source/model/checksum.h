// The checksum the posting record keeps of a text it must know again: FNV-1a, 32 bits,
// enough to tell one text from another of the same length.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavrin {

inline uint32_t text_checksum(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (char c : bytes) hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash;
}

}  // namespace kavrin
