// Helpers for the ARJ tests: a view that records what the unpacking shows, archives
// built byte by byte from the published header layout, and archives made by Debian's
// arj.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "install/arjread.h"
#include "support/testutil.h"

namespace arjtest {

// Records every text; `shown()` is the texts without the turning progress mark.
class RecordingView : public install::UnpackView {
  public:
    void print(const std::string& text) override { texts.push_back(text); }
    std::string shown() const {
        std::string out;
        for (const std::string& t : texts) {
            if (t.size() == 6 && t[0] == '(' && t[2] == ')') continue;
            out += t;
        }
        return out;
    }
    int spinner_steps() const {
        int n = 0;
        for (const std::string& t : texts) n += t.size() == 6 && t[0] == '(' && t[2] == ')';
        return n;
    }
    std::vector<std::string> texts;
};

inline uint32_t crc32(const std::string& data) {
    uint32_t reg = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        reg ^= c;
        for (int k = 0; k < 8; ++k) reg = (reg & 1) ? 0xEDB88320u ^ (reg >> 1) : reg >> 1;
    }
    return ~reg;
}

inline void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
inline void put32(std::string& s, size_t at, uint32_t v) {
    put16(s, at, uint16_t(v & 0xFFFF));
    put16(s, at + 2, uint16_t(v >> 16));
}
inline std::string le16(uint16_t v) {
    std::string s(2, '\0');
    put16(s, 0, v);
    return s;
}
inline std::string le32(uint32_t v) {
    std::string s(4, '\0');
    put32(s, 0, v);
    return s;
}

// One header as an archive holds it: the basic header's fields at their offsets, the
// name and comment behind the first 30 bytes.
struct Header {
    uint8_t first_size = 30;
    uint8_t archiver_version = 11;
    uint8_t extract_version = 1;
    uint8_t host = 0;
    uint8_t flags = 0;
    uint8_t method = 0;
    uint8_t file_type = 0;
    uint32_t datetime = 0x1A6C5A00;  // 12 March 1993, 11:16:00
    uint32_t compressed_size = 0;
    uint32_t original_size = 0;
    uint32_t crc = 0;
    uint16_t access_mode = 0x20;
    std::string name = "file.txt";
    std::string comment;
    // Test hooks for damaged headers.
    bool name_zero = true;
    bool comment_zero = true;
    int size_override = -1;
    int first_size_field = -1;

    std::string basic() const {
        std::string b(first_size, '\0');
        b.resize(std::max<size_t>(first_size, 30));
        b[0] = char(first_size);
        b[1] = char(archiver_version);
        b[2] = char(extract_version);
        b[3] = char(host);
        b[4] = char(flags);
        b[5] = char(method);
        b[6] = char(file_type);
        put32(b, 8, datetime);
        put32(b, 12, compressed_size);
        put32(b, 16, original_size);
        put32(b, 20, crc);
        put16(b, 26, access_mode);
        b.resize(first_size);
        b += name;
        if (name_zero) b += '\0';
        b += comment;
        if (comment_zero) b += '\0';
        if (first_size_field >= 0) b[0] = char(first_size_field);
        return b;
    }
    // Id, size, basic header, its CRC and an empty list of extended headers.
    std::string bytes() const {
        const std::string b = basic();
        const uint16_t size = size_override >= 0 ? uint16_t(size_override) : uint16_t(b.size());
        return "\x60\xEA" + le16(size) + b + le32(crc32(b)) + le16(0);
    }
};

// A stored entry holding `data`.
inline std::string stored_entry(const std::string& name, const std::string& data,
                                Header h = Header{}) {
    h.name = name;
    h.compressed_size = h.original_size = uint32_t(data.size());
    h.crc = crc32(data);
    return h.bytes() + data;
}

inline std::string main_header() {
    Header h;
    h.name = "test.arj";
    h.file_type = 2;
    return h.bytes();
}

inline std::string end_marker() {
    return std::string("\x60\xEA\0\0", 4);
}

}  // namespace arjtest
