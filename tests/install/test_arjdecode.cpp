// The ARJ decoder on bit streams written in the test: the single-value block form,
// method 4's length and distance figures, and damaged data that must be refused
// without reaching outside the decoder's arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "install/arjdecode.h"

namespace {

// Bits most significant first, as the decoder reads them.
class BitWriter {
  public:
    BitWriter& put(uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            if (count_ % 8 == 0) bytes_ += '\0';
            if ((value >> i) & 1) bytes_.back() = char(bytes_.back() | (0x80 >> (count_ % 8)));
            ++count_;
        }
        return *this;
    }
    BitWriter& ones(int n) { return put((1u << n) - 1, n); }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
    int count_ = 0;
};

class MemoryIo : public install::DecodeIo {
  public:
    explicit MemoryIo(std::string packed) : packed_(std::move(packed)) {}
    size_t read_packed(uint8_t* buffer, size_t n) override {
        const size_t take = std::min(n, packed_.size() - pos_);
        packed_.copy(reinterpret_cast<char*>(buffer), take, pos_);
        pos_ += take;
        return take;
    }
    void write_out(const uint8_t* data, size_t n) override {
        out.append(reinterpret_cast<const char*>(data), n);
        writes.push_back(n);
    }
    void spinner_step() override {}
    std::string out;
    std::vector<size_t> writes;

  private:
    std::string packed_;
    size_t pos_ = 0;
};

// A block head in which each code is one value taking no bits: the length code's
// value, then the literal/length value, then the distance value.
BitWriter single_value_block(uint32_t symbols, uint32_t length_value, uint32_t literal,
                             uint32_t distance) {
    BitWriter w;
    w.put(symbols, 16);
    w.put(0, 5).put(length_value, 5);
    w.put(0, 9).put(literal, 9);
    w.put(0, 5).put(distance, 5);
    return w;
}

TEST(ArjDecode, ABlockWhoseCodesHaveOneValueRepeatsIt) {
    // Literal 'A' every time, then a file that is one full dictionary: written once.
    MemoryIo io(single_value_block(0, 0, 'A', 0).bytes());
    install::expand_lzh(io, uint32_t(install::kDictionarySize));
    EXPECT_EQ(io.out, std::string(install::kDictionarySize, 'A'));
    EXPECT_EQ(io.writes, std::vector<size_t>{install::kDictionarySize});
}

TEST(ArjDecode, NothingIsReadForAnEmptyFile) {
    MemoryIo io("");
    install::expand_lzh(io, 0);
    install::expand_fast(io, 0);
    EXPECT_TRUE(io.out.empty());
    EXPECT_TRUE(io.writes.empty());
}

TEST(ArjDecode, DamagedBlockHeadsAreRefused) {
    struct Case {
        const char* what;
        BitWriter bits;
    };
    auto head = [] { return BitWriter().put(1, 16); };
    const std::vector<Case> cases = {
        // 20 lengths announced for the 19-symbol length code.
        {"length code count above its table", head().put(20, 5)},
        // 18 lengths announced for the 17-symbol distance code (after a valid length
        // code of one value and a literal code of one value).
        {"distance code count above its table",
         head().put(0, 5).put(3, 5).put(0, 9).put(65, 9).put(18, 5)},
        // A length of 7 followed by 13 one-bits: 20.
        {"code length above 16", head().put(1, 5).put(7, 3).ones(13).put(0, 3)},
        // The length code always says "9 bits + 20 zero lengths": 511 + 20 past 510.
        {"zero run past 510", head().put(0, 5).put(2, 5).put(510, 9).put(511, 9)},
        // Single values outside their codes.
        {"length value 19", head().put(0, 5).put(19, 5)},
        {"literal value 510", head().put(0, 5).put(3, 5).put(0, 9).put(510, 9)},
        {"distance value 17", head().put(0, 5).put(3, 5).put(0, 9).put(65, 9).put(0, 5).put(17, 5)},
        // Three lengths of 1: more codes than the code space holds.
        {"over-full code", head().put(3, 5).put(1, 3).put(1, 3).put(1, 3).put(0, 2)},
        // One length of 2 alone leaves the code space part empty.
        {"under-full code", head().put(1, 5).put(2, 3)},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        MemoryIo io(c.bits.put(0, 32).bytes());
        EXPECT_THROW(install::expand_lzh(io, 100), install::BadHuffmanCode);
        EXPECT_TRUE(io.out.empty());
    }
}

TEST(ArjDecode, DistancesBeyondTheDictionaryAreRefused) {
    // Every symbol is a match of 256 bytes; the distance symbol 16 with 15 one-bits is
    // 65535 bytes back. With 15 zero-bits it is 32768: still beyond.
    for (uint32_t extra : {0x7FFFu, 0u}) {
        BitWriter w = single_value_block(1, 0, 509, 16);
        w.put(extra, 15).put(0, 32);
        MemoryIo io(w.bytes());
        EXPECT_THROW(install::expand_lzh(io, 1000), install::BadHuffmanCode);
        EXPECT_TRUE(io.out.empty());
    }
}

TEST(ArjDecode, OverlappingMatchesRepeatTheirStartAcrossTheDictionaryEnd) {
    // 'x', 'y', then matches of 256 bytes from 2 bytes back (distance 1) until well past
    // the end of the dictionary: the copy runs forwards byte by byte, so "xy" repeats,
    // also where the match wraps around the dictionary.
    BitWriter w;
    w.put(0, 1).put('x', 8).put(0, 1).put('y', 8);
    const int matches = 110;  // 2 + 110 * 256 = 28162 bytes, more than a dictionary
    for (int i = 0; i < matches; ++i) w.ones(7).ones(7).put(0, 1).put(1, 9);
    w.put(0, 32);
    MemoryIo io(w.bytes());
    const uint32_t size = 2 + matches * 256;
    install::expand_fast(io, size);
    std::string expected;
    while (expected.size() < size) expected += "xy";
    EXPECT_EQ(io.out, expected);
    EXPECT_EQ(io.writes,
              (std::vector<size_t>{install::kDictionarySize, size - install::kDictionarySize}));
}

TEST(ArjDecode, FastMethodLengthsReach256AndDistancesReach15871) {
    // 15872 literals, then a 256-byte match from the farthest distance method 4 codes:
    // four one-bits (widths 9 to 13) and 13 one-bits, 7680 + 8191 = 15871.
    std::string literals;
    for (int i = 0; i < 15872; ++i) literals += char((i * 7 + i / 251) & 0xFF);
    BitWriter w;
    for (char c : literals) w.put(0, 1).put(uint8_t(c), 8);
    w.ones(7).ones(7);   // length prefix of 7 one-bits, then 7 bits: 127 + 127 + 2 = 256
    w.ones(4).ones(13);  // distance 15871
    w.put(1, 1).put(0, 1).put(0, 1);  // length 3: one one-bit, then 1 bit of 0
    w.put(0, 1).put(1, 9);            // distance 1
    w.put(0, 32);
    MemoryIo io(w.bytes());
    install::expand_fast(io, 15872 + 256 + 3);
    const std::string expected =
        literals + literals.substr(0, 256) + literals.substr(254, 2) + literals.substr(254, 1);
    EXPECT_EQ(io.out, expected);
}

}  // namespace
