// FidoNet addresses as text.
#include "text/fidoaddr.h"

#include "model/sizes.h"
#include "text/decimal.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

// The largest value that fits a 16-bit address field.
constexpr unsigned long kMaxAddressNumber = 65535;

// Takes a number of decimal digits that fits an address field from the front of the
// text.
bool take_number(std::string_view& text) {
    size_t digits = 0;
    unsigned long value = 0;
    while (digits < text.size() && is_digit(text[digits])) {
        value = value * 10 + static_cast<unsigned long>(text[digits] - '0');
        // Returns at the first value over 65535 before anything is removed, so "70000/1" fails
        // instead of wrapping.
        if (value > kMaxAddressNumber) return false;
        ++digits;
    }
    text.remove_prefix(digits);
    // No digits counts as failure, and the text is then left untouched.
    return digits > 0;
}

// Takes the character from the front of the text when it is there.
bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

bool is_domain_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '_';
}

}  // namespace

bool is_address_text(std::string_view text) {
    // A zone is checked only when a colon appears somewhere. It must then be digits directly
    // followed by that colon: "2:5020/1" passes and "x:5020/1" fails.
    if (text.find(':') != std::string_view::npos && !(take_number(text) && take(text, ':')))
        return false;
    if (!(take_number(text) && take(text, '/') && take_number(text))) return false;
    // The point is optional, but a dot must be followed by digits, so "1/2." fails.
    if (take(text, '.') && !take_number(text)) return false;
    if (take(text, '@')) {
        if (text.empty()) return false;
        for (char c : text) {
            if (!is_domain_char(c)) return false;
        }
        return true;
    }
    // Without a domain nothing may follow the address: "1/2 " fails on its trailing blank.
    return text.empty();
}

void parse_address(std::string_view text, fido_addr& address) {
    constexpr auto npos = std::string_view::npos;
    // to_long reads the digits at the start, which are the zone in front of the colon. Without a
    // colon the zone keeps its earlier value.
    if (text.find(':') != npos) address.zone = static_cast<uint16_t>(to_long(text));
    size_t slash = text.find('/');
    if (slash != npos) {
        size_t start = slash;
        while (start > 0 && is_digit(text[start - 1])) --start;
        uint16_t net = 0;
        for (size_t i = start; i < slash; ++i) {
            net = static_cast<uint16_t>(net * 10 + (text[i] - '0'));
        }
        address.net = net;
        address.node = static_cast<uint16_t>(to_long(text.substr(slash + 1)));
    }
    size_t dot = text.find('.');
    // The point is reset to 0 when there is no dot, whereas zone, net, node and domain keep their
    // earlier values.
    address.point = dot != npos ? static_cast<uint16_t>(to_long(text.substr(dot + 1))) : 0;
    size_t at = text.find('@');
    // The domain is cut to at most kDomainLen characters.
    if (at != npos) address.domain = std::string(text.substr(at + 1, kDomainLen));
}

std::string format_address(const fido_addr& address) {
    std::string out;
    // The zone is written only when non-zero, and the net only when zone or net is non-zero.
    // Address {0,0,5,0} prints "5"; {2,5020,1,3} prints "2:5020/1.3".
    if (address.zone != 0) append_format(out, "%u:", static_cast<unsigned>(address.zone));
    if (address.zone != 0 || address.net != 0) {
        append_format(out, "%u/", static_cast<unsigned>(address.net));
    }
    append_format(out, "%u", static_cast<unsigned>(address.node));
    // A point is never written for node 0.
    if (address.point != 0 && address.node != 0) {
        append_format(out, ".%u", static_cast<unsigned>(address.point));
    }
    if (!address.domain.empty()) {
        out += '@';
        out += address.domain;
    }
    return out;
}

bool default_address(fido_addr& address, const fido_addr& own) {
    // Only a complete address is kept. Otherwise every field is replaced by own, point and domain
    // included.
    if (address.zone != 0 && address.net != 0 && address.node != 0) return false;
    address = own;
    return true;
}

}  // namespace kavrin
