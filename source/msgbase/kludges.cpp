// The control lines of a posted message.
#include "msgbase/kludges.h"

#include <algorithm>
#include <ctime>

#include "model/checksum.h"
#include "platform/clock.h"
#include "runtime/buildinfo.h"
#include "text/decimal.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// The net/node text of the SPLIT line is cut to this many characters.
constexpr size_t kSplitAddressLen = 12;

}  // namespace

uint32_t msgid_serial(int64_t hundredths) {
    const std::tm tm = dos::local_time(hundredths / 100);
    const uint16_t month = uint16_t(tm.tm_mon + 1);
    const uint16_t day_term =
        uint16_t(tm.tm_mday + uint16_t(uint16_t(month * 3057u - 3007u) / 100u));
    return uint32_t(day_term) * 144000u + uint32_t(tm.tm_hour) * 360000u +
           uint32_t(tm.tm_min) * 6000u + uint32_t(tm.tm_sec) * 100u + uint32_t(hundredths % 100);
}

uint32_t first_message_serial(uint32_t next_unused, int64_t hundredths, uint32_t base_next) {
    return std::max({msgid_serial(hundredths), next_unused, base_next});
}

std::string make_kludges(unsigned part, unsigned parts, unsigned extra_flags, const fido_addr& orig,
                         uint32_t& serial, SplitRandom& random, int64_t now) {
    std::string lines = format_text("\x01MSGID: %s %08lx\n", msgid_address(orig).c_str(),
                                    static_cast<unsigned long>(serial));
    lines += format_text("\x01PID: %s/%s %s\n", kProductName, build_cpu(), kVersion);

    if (parts > 1) {
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        random.seed(serial);
        const std::tm tm = dos::local_time(now);
        std::string address = format_text("@%u/%u", orig.net, orig.node);
        if (address.size() > kSplitAddressLen) address.resize(kSplitAddressLen);
        // The year's last two digits keep the line's columns from 2000 on.
        lines += format_text(
            "\x01SPLIT: %02u %s %02u %02u:%02u:%02u %-12s %05u %02u/%02u "
            "+++++++++++\r",
            unsigned(tm.tm_mday), months[unsigned(tm.tm_mon) % 12], unsigned(tm.tm_year % 100),
            unsigned(tm.tm_hour), unsigned(tm.tm_min), unsigned(tm.tm_sec), address.c_str(),
            random.next(), part, parts);
    }

    if (extra_flags != 0) {
        std::string flags =
            "\x01"
            "FLAGS ";
        if (extra_flags & 2) flags += "IMM ";
        if (extra_flags & 1) flags += "DIR ";
        rtrim(flags);
        lines += flags;
    }
    ++serial;
    return lines;
}

std::string make_trailer(std::string_view origin, const fido_addr& orig) {
    std::string lines = format_text("\r--- \"%s\" %s\r", kProductName, kVersion);
    if (!origin.empty() && origin[0] == '\r') return lines;
    std::string point = orig.point != 0 ? format_text(".%u", orig.point) : std::string();
    lines += format_text(" * Origin: %s (%u:%u/%u%s)\r", std::string(origin).c_str(), orig.zone,
                         orig.net, orig.node, point.c_str());
    lines += format_text("SEEN-BY: %u/%u\r", orig.net, orig.node);
    return lines;
}

std::string msgid_address(const fido_addr& orig) {
    std::string address = format_text("%u:%u/%u.%u", orig.zone, orig.net, orig.node, orig.point);
    if (!orig.domain.empty()) address += "@" + orig.domain;
    return address;
}

namespace {

// The value of the first control line `name` (the byte 1 and the name before it, so
// that no text of a message passes for one) in `text`, up to its end; false without one.
bool control_value(std::string_view text, std::string_view name, std::string_view& value) {
    const size_t at = text.find(name);
    if (at == std::string_view::npos) return false;
    value = text.substr(at + name.size());
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\x01\0", 4)));
    return true;
}

// A number of the SPLIT line: digits alone, as many as a part number has at most.
bool split_number(std::string_view text, uint32_t& value) {
    constexpr size_t kMostDigits = 5;
    return !text.empty() && text.size() <= kMostDigits && is_digit(text[0]) &&
           scan_decimal(text, value) == text.size();
}

// The parts of its message that follow the part whose control lines are `control`, as
// its SPLIT line gives them ("... 02/03 +++++++++++"); 0 without one.
uint32_t parts_after(std::string_view control) {
    std::string_view line;
    if (!control_value(control, "\x01SPLIT: ", line)) return 0;
    const size_t tail = line.rfind(" +");
    if (tail == std::string_view::npos) return 0;
    line = line.substr(0, tail);
    const std::string_view numbers = line.substr(line.rfind(' ') + 1);
    const size_t slash = numbers.find('/');
    uint32_t part = 0, parts = 0;
    if (slash == std::string_view::npos || !split_number(numbers.substr(0, slash), part) ||
        !split_number(numbers.substr(slash + 1), parts) || part > parts)
        return 0;
    return parts - part;
}

}  // namespace

bool find_msgid(std::string_view text, std::string& address, uint32_t& serial) {
    constexpr size_t kDigits = 8;
    std::string_view line;
    if (!control_value(text, "\x01MSGID: ", line)) return false;
    if (line.size() < kDigits + 1 || line[line.size() - kDigits - 1] != ' ') return false;
    uint32_t value = 0;
    for (char c : line.substr(line.size() - kDigits)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | uint32_t(digit);
    }
    address.assign(line.substr(0, line.size() - kDigits - 1));
    serial = value;
    return true;
}

uint32_t serial_after(std::string_view control, std::string_view address) {
    std::string found;
    uint32_t serial = 0;
    if (!find_msgid(control, found, serial) || found != address) return 0;
    // Serials that would run past 0xFFFFFFFF start again from the clock's.
    const uint64_t next = uint64_t(serial) + 1 + parts_after(control);
    return next > UINT32_MAX ? 0 : uint32_t(next);
}

std::string_view text_behind_control(std::string_view text) {
    while (!text.empty() && text[0] == '\x01') {
        const size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) return {};
        text.remove_prefix(end + 1);
    }
    return text;
}

std::optional<unsigned> PostingId::part_of(std::string_view control) const {
    std::string found;
    uint32_t serial = 0;
    // Serials run on past 0xFFFFFFFF as make_kludges counts them: the difference is
    // taken in 32 bits.
    if (!find_msgid(control, found, serial) || found != address || serial - first_serial >= parts)
        return std::nullopt;
    return unsigned(serial - first_serial);
}

bool PostingId::holds(unsigned part, std::string_view text, bool cut_short) const {
    if (texts.empty() || cut_short) return true;
    if (part >= texts.size()) return false;
    const std::string_view behind = text_behind_control(text);
    const PartText& own = texts[part];
    return behind.size() >= own.length &&
           text_checksum(behind.substr(0, own.length)) == own.checksum;
}

bool PostingId::marks(std::string_view text) const {
    const std::optional<unsigned> part = part_of(text);
    return part && holds(*part, text);
}

}  // namespace kavrin
