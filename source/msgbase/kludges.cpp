// The control lines of a posted message.
#include "msgbase/kludges.h"

#include <algorithm>
#include <ctime>

#include "platform/clock.h"
#include "runtime/buildinfo.h"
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

uint32_t first_message_serial(uint32_t next_unused, int64_t hundredths) {
    return std::max(msgid_serial(hundredths), next_unused);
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

bool find_msgid(std::string_view text, std::string& address, uint32_t& serial) {
    // A control line: the byte 1 before it, so that no text of a message passes for one.
    constexpr std::string_view kMsgid = "\x01MSGID: ";
    constexpr size_t kDigits = 8;
    const size_t at = text.find(kMsgid);
    if (at == std::string_view::npos) return false;
    std::string_view line = text.substr(at + kMsgid.size());
    line = line.substr(0, line.find_first_of(std::string_view("\r\n\x01\0", 4)));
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

bool PostingId::marks(std::string_view text) const {
    std::string found;
    uint32_t serial = 0;
    // Serials run on past 0xFFFFFFFF as make_kludges counts them: the difference is
    // taken in 32 bits.
    return find_msgid(text, found, serial) && found == address && serial - first_serial < parts;
}

}  // namespace kavrin
