// The decoder of compressed ARJ entries: methods 1 to 3 (Huffman-coded blocks over a
// sliding dictionary) and method 4 (unary-prefixed lengths and distances).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace install {

// Where the decoder takes the entry's compressed bytes and puts what it produces.
class DecodeIo {
  public:
    virtual ~DecodeIo() = default;
    // Up to `n` further bytes of the entry's compressed data; 0 once they are used up.
    virtual size_t read_packed(uint8_t* buffer, size_t n) = 0;
    // Takes `n` produced bytes (the CRC and the output file see them here).
    virtual void write_out(const uint8_t* data, size_t n) = 0;
    // Turns the progress mark one step; called once per dictionary written.
    virtual void spinner_step() = 0;
};

// Compressed data the decoder cannot follow: code lengths that do not form a code,
// more lengths than a code has symbols, a length above 16, or a match that reaches
// behind the dictionary.
class BadHuffmanCode : public std::runtime_error {
  public:
    BadHuffmanCode() : std::runtime_error("bad Huffman code") {}
};

// The window of produced bytes that matches copy from.
constexpr size_t kDictionarySize = 26624;

// Both produce exactly `original_size` bytes through `io`; data that ends early is
// continued with zero bits (the entry then fails its CRC check). Throw BadHuffmanCode,
// and std::bad_alloc when the dictionary cannot be had.
void expand_lzh(DecodeIo& io, uint32_t original_size);
void expand_fast(DecodeIo& io, uint32_t original_size);

}  // namespace install
