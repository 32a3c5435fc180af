// Decimal numbers in text, read as the C library's atol and "%u" read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavrin {

bool is_digit(char c);

// 32-bit value of a decimal text: leading whitespace, optional sign, digits; no digits
// give 0; overflow wraps.
int32_t to_long(std::string_view text);
// The same reading, telling how many characters it took: 0 when no digit follows the
// whitespace and sign (the value is then 0), as "%u" fails.
size_t scan_decimal(std::string_view text, uint32_t& value);

}  // namespace kavrin
