// The message header as *.MSG files and Squish frames carry it: the fields the caller
// gives, their sizes, the DOS stamps and the FTS-0001 date text, and the byte builder
// both formats put their records together with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavrin::msgbase {

// Field sizes of the message header, with the terminating zero.
constexpr size_t kFromSize = 36;
constexpr size_t kToSize = 36;
constexpr size_t kSubjectSize = 72;
constexpr size_t kDateTextSize = 20;

struct Address {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// A DOS date and time stamp of local time.
struct DosStamp {
    uint16_t date = 0;  // bits 0-4 day, 5-8 month, 9-15 years since 1980
    uint16_t time = 0;  // bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours
};
// The stamp of a broken-down local time (years before 1980 give 1980).
DosStamp dos_stamp(const std::tm& tm);
// The FTS-0001 date text "DD Mon YY  HH:MM:SS".
std::string fts_date_text(const std::tm& tm);

// What the caller gives for each message; texts longer than their fields are cut.
struct MessageHeader {
    uint32_t attr = 0;  // the ATTRIB bits
    std::string from, to, subject;
    Address orig, dest;
    std::tm written{};  // local time; dates both written and arrived
};

// A record being built: zero-filled, little-endian fields put at their offsets.
class RecordBytes {
  public:
    explicit RecordBytes(size_t size) : data_(size, '\0') {}
    // A record read before, its fields to be changed.
    explicit RecordBytes(std::string bytes) : data_(std::move(bytes)) {}
    void u16(size_t offset, uint16_t v) {
        data_[offset] = char(v & 0xFF);
        data_[offset + 1] = char(v >> 8);
    }
    void u32(size_t offset, uint32_t v) {
        u16(offset, uint16_t(v & 0xFFFF));
        u16(offset + 2, uint16_t(v >> 16));
    }
    // A zero-terminated text in a field of `size` bytes: cut to size - 1.
    void text(size_t offset, size_t size, std::string_view v) {
        if (v.size() > size - 1) v = v.substr(0, size - 1);
        data_.replace(offset, v.size(), v);
    }
    void stamp(size_t offset, const DosStamp& s) {
        u16(offset, s.date);
        u16(offset + 2, s.time);
    }
    const std::string& bytes() const { return data_; }

  private:
    std::string data_;
};

// The little-endian numbers of a record read into a string (0 past its end).
uint16_t get_u16(const std::string& b, size_t offset);
uint32_t get_u32(const std::string& b, size_t offset);

// The control lines of the caller's control information: split at the byte 1, each
// without CR or LF, empty ones dropped.
std::vector<std::string> control_lines(std::string_view control);

// An area's path without trailing separators.
std::string strip_separators(std::string_view path);

}  // namespace kavrin::msgbase
