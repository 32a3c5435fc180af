// Binary records built in a test from their documented layout: a record of fixed size,
// zero-filled (or filled with another byte), with fields put at their offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace testutil {

class Bytes {
  public:
    explicit Bytes(size_t size, char fill = '\0') : data_(size, fill) {}
    Bytes& u8(size_t offset, uint8_t value) {
        data_.at(offset) = static_cast<char>(value);
        return *this;
    }
    // Little-endian.
    Bytes& u16(size_t offset, uint16_t value) {
        return u8(offset, value & 0xFF).u8(offset + 1, value >> 8);
    }
    Bytes& text(size_t offset, std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i) data_.at(offset + i) = text[i];
        return *this;
    }
    // A length byte, then the text.
    Bytes& pascal(size_t offset, std::string_view value) {
        return u8(offset, static_cast<uint8_t>(value.size())).text(offset + 1, value);
    }
    const std::string& str() const { return data_; }

  private:
    std::string data_;
};

}  // namespace testutil
