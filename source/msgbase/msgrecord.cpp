// The message header's stamps and date text, and the control lines of a message.
#include "msgbase/msgrecord.h"

#include <cstdio>

namespace kavrin::msgbase {

DosStamp dos_stamp(const std::tm& tm) {
    int year = tm.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    DosStamp s;
    // Year takes bits 9-15, so it is clamped to 0..127 first; a month or day outside its bits
    // would spill into the next field.
    s.date = uint16_t((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds are halved to fit five bits: 13:45:31 packs as (13<<11)|(45<<5)|15, and the odd
    // second is lost.
    s.time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return s;
}

std::string fts_date_text(const std::tm& tm) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    // Each number is kept below 100, so the text stays 19 characters and fits the 20-byte date
    // field with its zero.
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", tm.tm_mday % 100,
                  months[unsigned(tm.tm_mon) % 12], (tm.tm_year + 1900) % 100, tm.tm_hour % 100,
                  tm.tm_min % 100, tm.tm_sec % 100);
    return text;
}

uint16_t get_u16(const std::string& b, size_t offset) {
    if (offset + 2 > b.size()) return 0;
    return uint16_t(uint8_t(b[offset]) | (uint8_t(b[offset + 1]) << 8));
}

// Built from two get_u16 calls, so a half past the end reads as 0.
uint32_t get_u32(const std::string& b, size_t offset) {
    return uint32_t(get_u16(b, offset)) | (uint32_t(get_u16(b, offset + 2)) << 16);
}

std::vector<std::string> control_lines(std::string_view control) {
    std::vector<std::string> lines;
    for (char c : control) {
        if (c == '\x01') {
            lines.emplace_back();
        } else if (c == '\0') {
            break;
        } else if (c != '\r' && c != '\n' && !lines.empty()) {
            lines.back() += c;
        }
    }
    // Lines with no content, such as two byte 1s in a row, are dropped here.
    std::erase_if(lines, [](const std::string& l) { return l.empty(); });
    return lines;
}

std::string strip_separators(std::string_view path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
    return std::string(path);
}

}  // namespace kavrin::msgbase
