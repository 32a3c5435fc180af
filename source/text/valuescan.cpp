// The items of a comma list and C-style numbers in a value text.
#include "text/valuescan.h"

#include <cstdint>

#include "text/textedit.h"

namespace kavrin {
namespace {

// A byte that is no digit gives 99, above every base, so the scan's "less than base" test ends at
// it; 'f' gives 15, which ends a decimal or octal number.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

}  // namespace

std::vector<std::string> split_list(std::string_view value) {
    std::vector<std::string> items;
    size_t start = 0;
    // With "<=", a value ending in a comma gets one more round whose empty item is skipped; an
    // empty value gives no items.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        // Only items empty before trimming are skipped: " , a" keeps an empty first item.
        if (comma > start) {
            std::string item(value.substr(start, comma - start));
            trim(item);
            items.push_back(item);
        }
        start = comma + 1;
    }
    return items;
}

bool scan_number(std::string_view value, long& result) {
    size_t i = 0;
    while (i < value.size() && is_white(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < value.size() && value[i] == '0') {
        base = 8;
        // "0x" counts as a prefix only with a hex digit after it; "0xg" stays octal and reads 0.
        if (i + 2 < value.size() && (value[i + 1] == 'x' || value[i + 1] == 'X') &&
            digit_value(value[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    uint64_t number = 0;
    size_t digits = 0;
    while (i < value.size() && digit_value(value[i]) < base) {
        // Each step keeps the low 32 bits, so "4294967297" reads as 1.
        number =
            (number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit_value(value[i]))) &
            0xFFFFFFFFu;  // a 32-bit reader wraps
        ++i;
        ++digits;
    }
    if (digits == 0) return false;
    uint32_t low = static_cast<uint32_t>(number);
    // Negation and the cast below work on those 32 bits: "-1" gives 0xFFFFFFFF, read back as -1,
    // and "2147483648" gives -2147483648.
    if (negative) low = 0u - low;
    result = static_cast<int32_t>(low);
    return true;
}

}  // namespace kavrin
