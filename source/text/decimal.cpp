// Decimal numbers in text.
#include "text/decimal.h"

#include "text/textedit.h"

namespace kavrin {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int32_t to_long(std::string_view text) {
    uint32_t value = 0;
    // The count of characters taken is dropped here. A negative number comes back through the
    // cast: "-5" is read as 4294967291 unsigned and returned as -5.
    scan_decimal(text, value);
    return static_cast<int32_t>(value);
}

size_t scan_decimal(std::string_view text, uint32_t& value) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign with no digits after it, as in "+x", takes nothing: the result is 0, not the sign's
    // position, and the value stays 0.
    if (i >= text.size() || !is_digit(text[i])) return 0;
    uint32_t number = 0;  // unsigned, so that an overflow wraps
    for (; i < text.size() && is_digit(text[i]); ++i) {
        number = number * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    value = negative ? 0u - number : number;
    return i;
}

}  // namespace kavrin
