// Converting characters for plain-ASCII output: high bytes dropped, or replaced by
// their IBMTOASC look-alikes (umlauts as two letters, line drawing as | - = + #).
#pragma once

#include <cstdint>

namespace kavrin {

// Conversion modes.
constexpr int kConvertNone = 0;
constexpr int kConvertStrip = 1;
constexpr int kConvertIbmToAsc = 2;
// The converted form of one character (0 to 3 characters) into `out` (4 bytes, zero
// terminated); returns its length.
int convert_char(char out[4], uint8_t ch, int mode);
// The IBMTOASC replacement of a byte from 32 on.
const char* ibm_to_ascii(uint8_t ch);

}  // namespace kavrin
