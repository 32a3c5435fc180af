// A read-only view of one binary record of a board file: little-endian numbers at
// fixed offsets and the two text encodings the boards use. Every read is bounded by
// the record: bytes beyond its end read as 0 and texts end there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin {

class ByteView {
  public:
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The bytes of a record read into a string.
    explicit ByteView(std::string_view bytes)
        : ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}

    size_t size() const { return size_; }

    uint8_t u8(size_t offset) const { return offset < size_ ? data_[offset] : 0; }
    uint16_t u16(size_t offset) const {
        return static_cast<uint16_t>(u8(offset) | (u8(offset + 1) << 8));
    }
    uint32_t u32(size_t offset) const {
        return static_cast<uint32_t>(u16(offset)) | (static_cast<uint32_t>(u16(offset + 2)) << 16);
    }

    // A length-prefixed text: the length byte at `offset`, the text after it. The
    // length is clamped to the field's `room` and to the record; the text ends early
    // at a zero byte.
    std::string pascal_text(size_t offset, size_t room) const {
        if (offset >= size_) return {};
        size_t length = data_[offset];
        if (length > room) length = room;
        return zero_text(offset + 1, length);
    }

    // A zero-terminated text in a field of `field_size` bytes: it ends at its first
    // zero byte, or at the end of the field (or of the record) when it has none.
    std::string zero_text(size_t offset, size_t field_size) const {
        if (offset >= size_) return {};
        size_t end = offset + field_size;
        if (end > size_ || end < offset) end = size_;
        size_t i = offset;
        while (i < end && data_[i] != 0) ++i;
        return std::string(reinterpret_cast<const char*>(data_ + offset), i - offset);
    }

  private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace kavrin
