// The decoder of compressed ARJ entries: methods 1 to 3 (Huffman-coded blocks over a
// sliding dictionary) and method 4 (unary-prefixed lengths and distances).
#include "install/arjdecode.h"

#include <algorithm>
#include <array>
#include <vector>

namespace install {

namespace {

constexpr int kBufferBits = 16;
constexpr uint32_t kBufferMask = 0xFFFF;
constexpr int kByteBits = 8;
constexpr size_t kInputChunk = 4096;

// Literal/length symbols: 0-255 are bytes, s from 256 on a match of s - 253 bytes.
constexpr unsigned kLiteralSymbols = 510;
constexpr unsigned kMatchOffset = 253;
constexpr int kLiteralTableBits = 12;
constexpr int kLiteralCountBits = 9;
// The code that sends the literal/length code's lengths.
constexpr unsigned kLengthSymbols = 19;
constexpr int kLengthCountBits = 5;
constexpr unsigned kLengthZeroRunAfter = 3;
// Distances: symbol j is 0, or 2^(j-1) plus j-1 further bits.
constexpr unsigned kDistanceSymbols = 17;
constexpr int kDistanceCountBits = 5;
constexpr int kSmallTableBits = 8;
constexpr unsigned kMaxCodeLength = 16;
constexpr uint32_t kCodeSpace = 1u << kBufferBits;
constexpr int kBlockCountBits = 16;

// Method 4: a length prefix of up to 7 one-bits picks 0 to 7 further bits, a distance
// prefix of up to 4 one-bits picks 9 to 13.
constexpr int kFastLengthMaxWidth = 7;
constexpr int kFastDistanceFirstWidth = 9;
constexpr int kFastDistanceMaxWidth = 13;
constexpr unsigned kFastMatchOffset = 2;

// The entry's compressed bits, most significant first: `bits_` holds the next 16,
// `held_` the byte behind them with `held_count_` bits not yet taken. Past the end of
// the data zero bytes are fed in.
class BitReader {
  public:
    explicit BitReader(DecodeIo& io) : io_(io) {}

    void init() {
        bits_ = 0;
        held_ = 0;
        held_count_ = 0;
        fill(kBufferBits);
    }
    uint32_t peek16() const { return bits_; }
    // Discards `n` (0-16) bits and refills from the stream.
    void fill(int n) {
        bits_ = (bits_ << n) & kBufferMask;
        while (n > held_count_) {
            n -= held_count_;
            bits_ |= (uint32_t(held_) << n) & kBufferMask;
            held_ = next_byte();
            held_count_ = kByteBits;
        }
        held_count_ -= n;
        bits_ |= held_ >> held_count_;
    }
    uint32_t take(int n) {
        const uint32_t value = bits_ >> (kBufferBits - n);
        fill(n);
        return value;
    }

  private:
    uint8_t next_byte() {
        if (pos_ == length_) {
            length_ = io_.read_packed(input_.data(), input_.size());
            pos_ = 0;
            if (length_ == 0) return 0;
        }
        return input_[pos_++];
    }

    DecodeIo& io_;
    std::array<uint8_t, kInputChunk> input_{};
    size_t pos_ = 0;
    size_t length_ = 0;
    uint32_t bits_ = 0;
    uint8_t held_ = 0;
    int held_count_ = 0;
};

// A canonical Huffman code: a direct table indexed by the next `table_bits` bits, and
// a binary tree (nodes numbered from the symbol count up) for longer codes.
class HuffmanCode {
  public:
    HuffmanCode(unsigned max_symbols, int table_bits)
        : table_bits_(table_bits),
          lengths_(max_symbols),
          table_(size_t(1) << table_bits),
          left_(2 * max_symbols - 1),
          right_(2 * max_symbols - 1) {}

    std::vector<uint8_t>& lengths() { return lengths_; }

    // Every symbol is `value` and takes no bits.
    void set_single(unsigned symbols, uint32_t value) {
        if (value >= symbols) throw BadHuffmanCode();
        symbols_ = symbols;
        std::fill(lengths_.begin(), lengths_.end(), 0);
        std::fill(table_.begin(), table_.end(), uint16_t(value));
    }

    // Builds the table and tree from lengths_[0 .. symbols); lengths that do not fill
    // the code space exactly are refused.
    void build(unsigned symbols) {
        symbols_ = symbols;
        std::array<uint32_t, kMaxCodeLength + 1> count{};
        for (unsigned s = 0; s < symbols; ++s) {
            if (lengths_[s] > kMaxCodeLength) throw BadHuffmanCode();
            ++count[lengths_[s]];
        }
        std::array<uint32_t, kMaxCodeLength + 2> start{};
        for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
            start[len + 1] = start[len] + (count[len] << (kMaxCodeLength - len));
        }
        if (start[kMaxCodeLength + 1] != kCodeSpace) throw BadHuffmanCode();

        const int spare_bits = kBufferBits - table_bits_;
        std::array<uint32_t, kMaxCodeLength + 1> weight{};
        for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
            if (len <= unsigned(table_bits_)) {
                start[len] >>= spare_bits;
                weight[len] = 1u << (table_bits_ - len);
            } else {
                weight[len] = 1u << (kMaxCodeLength - len);
            }
        }
        // Entries behind the short codes are where the trees of the long codes hang.
        for (size_t i = start[table_bits_ + 1] >> spare_bits; i < table_.size(); ++i) table_[i] = 0;

        unsigned next_node = symbols;
        const uint32_t first_tree_bit = 1u << (kMaxCodeLength - 1 - table_bits_);
        for (unsigned s = 0; s < symbols; ++s) {
            const unsigned len = lengths_[s];
            if (len == 0) continue;
            const uint32_t next_code = start[len] + weight[len];
            if (len <= unsigned(table_bits_)) {
                for (uint32_t i = start[len]; i < next_code; ++i) table_[i] = uint16_t(s);
            } else {
                uint32_t code = start[len];
                uint16_t* slot = &table_[code >> spare_bits];
                for (unsigned depth = len - table_bits_; depth > 0; --depth) {
                    if (*slot == 0) {
                        if (next_node >= left_.size()) throw BadHuffmanCode();
                        left_[next_node] = right_[next_node] = 0;
                        *slot = uint16_t(next_node++);
                    }
                    slot = (code & first_tree_bit) ? &right_[*slot] : &left_[*slot];
                    code <<= 1;
                }
                *slot = uint16_t(s);
            }
            start[len] = next_code;
        }
    }

    unsigned decode(BitReader& bits) const {
        const uint32_t buffer = bits.peek16();
        unsigned symbol = table_[buffer >> (kBufferBits - table_bits_)];
        uint32_t mask = 1u << (kBufferBits - 1 - table_bits_);
        while (symbol >= symbols_) {
            if (mask == 0 || symbol >= left_.size()) throw BadHuffmanCode();
            symbol = (buffer & mask) ? right_[symbol] : left_[symbol];
            mask >>= 1;
        }
        bits.fill(lengths_[symbol]);
        return symbol;
    }

  private:
    int table_bits_;
    unsigned symbols_ = 0;
    std::vector<uint8_t> lengths_;
    std::vector<uint16_t> table_;
    std::vector<uint16_t> left_;
    std::vector<uint16_t> right_;
};

// The dictionary of produced bytes; it goes out whole each time it fills.
class Window {
  public:
    explicit Window(DecodeIo& io) : io_(io), bytes_(kDictionarySize) { io_.spinner_step(); }

    void put(uint8_t byte) {
        bytes_[pos_] = byte;
        if (++pos_ == kDictionarySize) flush_full();
    }

    // Copies `length` bytes from `distance` + 1 bytes back. The copy runs forwards one
    // byte at a time, so a match that overlaps its own output repeats its start.
    void copy(uint32_t distance, uint32_t length) {
        if (distance >= kDictionarySize) throw BadHuffmanCode();
        size_t from =
            pos_ >= distance + 1 ? pos_ - distance - 1 : pos_ + kDictionarySize - distance - 1;
        if (from < pos_ && pos_ + length < kDictionarySize) {
            uint8_t* out = bytes_.data() + pos_;
            const uint8_t* in = bytes_.data() + from;
            for (uint32_t k = 0; k < length; ++k) out[k] = in[k];
            pos_ += length;
            return;
        }
        for (uint32_t k = 0; k < length; ++k) {
            bytes_[pos_] = bytes_[from];
            if (++from == kDictionarySize) from = 0;
            if (++pos_ == kDictionarySize) flush_full();
        }
    }

    void finish() {
        if (pos_ != 0) io_.write_out(bytes_.data(), pos_);
        pos_ = 0;
    }

  private:
    void flush_full() {
        io_.spinner_step();
        io_.write_out(bytes_.data(), kDictionarySize);
        pos_ = 0;
    }

    DecodeIo& io_;
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

class LzhDecoder {
  public:
    explicit LzhDecoder(DecodeIo& io)
        : bits_(io),
          literals_(kLiteralSymbols, kLiteralTableBits),
          small_(kLengthSymbols, kSmallTableBits),
          distances_(kDistanceSymbols, kSmallTableBits) {
        bits_.init();
    }

    unsigned next_symbol() {
        if (block_left_ == 0) read_block_head();
        --block_left_;
        return literals_.decode(bits_);
    }

    uint32_t next_distance() {
        const unsigned j = distances_.decode(bits_);
        if (j == 0) return 0;
        return (1u << (j - 1)) + bits_.take(int(j - 1));
    }

  private:
    void read_block_head() {
        block_left_ = bits_.take(kBlockCountBits);
        read_length_lengths(small_, kLengthSymbols, kLengthCountBits, kLengthZeroRunAfter);
        read_literal_lengths();
        read_length_lengths(distances_, kDistanceSymbols, kDistanceCountBits, 0);
    }

    // Lengths sent as 3 bits, 7 continuing with one more for each further one-bit;
    // after the length at `zero_run_after` - 1, 2 bits of zero lengths follow.
    void read_length_lengths(HuffmanCode& code, unsigned symbols, int count_bits,
                             unsigned zero_run_after) {
        const uint32_t count = bits_.take(count_bits);
        if (count == 0) {
            code.set_single(symbols, bits_.take(count_bits));
            return;
        }
        if (count > symbols) throw BadHuffmanCode();
        std::vector<uint8_t>& lengths = code.lengths();
        unsigned i = 0;
        while (i < count) {
            unsigned length = bits_.peek16() >> 13;
            if (length == 7) {
                for (uint32_t mask = 1u << 12; mask & bits_.peek16(); mask >>= 1) ++length;
                if (length > kMaxCodeLength) throw BadHuffmanCode();
            }
            bits_.fill(length < 7 ? 3 : int(length) - 3);
            lengths[i++] = uint8_t(length);
            if (i == zero_run_after) {
                const uint32_t zeros = bits_.take(2);
                if (i + zeros > symbols) throw BadHuffmanCode();
                for (uint32_t z = 0; z < zeros; ++z) lengths[i++] = 0;
            }
        }
        while (i < symbols) lengths[i++] = 0;
        code.build(symbols);
    }

    void read_literal_lengths() {
        const uint32_t count = bits_.take(kLiteralCountBits);
        if (count == 0) {
            literals_.set_single(kLiteralSymbols, bits_.take(kLiteralCountBits));
            return;
        }
        if (count > kLiteralSymbols) throw BadHuffmanCode();
        std::vector<uint8_t>& lengths = literals_.lengths();
        unsigned i = 0;
        while (i < count) {
            const unsigned s = small_.decode(bits_);
            if (s > 2) {
                lengths[i++] = uint8_t(s - 2);
                continue;
            }
            const uint32_t zeros = s == 0   ? 1
                                   : s == 1 ? bits_.take(4) + 3
                                            : bits_.take(kLiteralCountBits) + 20;
            if (i + zeros > kLiteralSymbols) throw BadHuffmanCode();
            for (uint32_t z = 0; z < zeros; ++z) lengths[i++] = 0;
        }
        while (i < kLiteralSymbols) lengths[i++] = 0;
        literals_.build(kLiteralSymbols);
    }

    BitReader bits_;
    HuffmanCode literals_;
    HuffmanCode small_;  // the code of the literal/length code's lengths
    HuffmanCode distances_;
    uint32_t block_left_ = 0;
};

// Method 4 takes its bits through a second 16-bit store refilled from the bit reader.
class FastBits {
  public:
    explicit FastBits(DecodeIo& io) : bits_(io) { bits_.init(); }

    uint32_t bit() { return take(1); }
    uint32_t take(int n) {
        if (count_ < n) refill();
        const uint32_t value = word_ >> (kBufferBits - n);
        word_ = (word_ << n) & kBufferMask;
        count_ -= n;
        return value;
    }

  private:
    void refill() {
        word_ |= bits_.peek16() >> count_;
        bits_.fill(kBufferBits - count_);
        count_ = kBufferBits;
    }

    BitReader bits_;
    uint32_t word_ = 0;
    int count_ = 0;
};

// A unary prefix of one-bits (at most up to `max_width`), each adding the current step
// to the base and widening by one, then `width` bits added to the base.
uint32_t fast_number(FastBits& bits, int first_width, int max_width) {
    uint32_t base = 0;
    uint32_t step = 1u << first_width;
    int width = first_width;
    while (width < max_width && bits.bit()) {
        base += step;
        step <<= 1;
        ++width;
    }
    return base + bits.take(width);
}

}  // namespace

void expand_lzh(DecodeIo& io, uint32_t original_size) {
    Window window(io);
    LzhDecoder decoder(io);
    uint32_t produced = 0;
    while (produced < original_size) {
        const unsigned symbol = decoder.next_symbol();
        if (symbol <= 0xFF) {
            window.put(uint8_t(symbol));
            ++produced;
            continue;
        }
        // A match that runs past the announced size is cut there.
        const uint32_t length = std::min(symbol - kMatchOffset, original_size - produced);
        window.copy(decoder.next_distance(), length);
        produced += length;
    }
    window.finish();
}

void expand_fast(DecodeIo& io, uint32_t original_size) {
    Window window(io);
    FastBits bits(io);
    uint32_t produced = 0;
    while (produced < original_size) {
        const uint32_t code = fast_number(bits, 0, kFastLengthMaxWidth);
        if (code == 0) {
            window.put(uint8_t(bits.take(kByteBits)));
            ++produced;
            continue;
        }
        const uint32_t length = std::min(code + kFastMatchOffset, original_size - produced);
        window.copy(fast_number(bits, kFastDistanceFirstWidth, kFastDistanceMaxWidth), length);
        produced += length;
    }
    window.finish();
}

}  // namespace install
