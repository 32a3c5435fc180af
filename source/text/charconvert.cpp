// Converting characters for plain-ASCII output.
#include "text/charconvert.h"

#include <cstring>

namespace kavrin {

namespace {

// The IBMTOASC replacements of the bytes 128 to 255: accented letters lose their
// accents (umlauts become two letters), line drawing becomes | - = + #, and the
// non-breaking blank a plain blank.
// clang-format off
const char* const kHighAscii[128] = {
    // 0x80
    "C", "ue", "e", "a", "ae", "a", "a", "c", "e", "ee", "e", "ie", "i", "i", "Ae", "A",
    // 0x90
    "E", "ae", "AE", "o", "oe", "o", "u", "u", "ye", "Oe", "Ue", "c", "P", "Y", "Pt", "f",
    // 0xA0
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "!", "1/2", "1/4", "!", "<", ">",
    // 0xB0
    "#", "#", "#", "|", "|", "|", "|", "+", "+", "|", "|", "+", "+", "+", "+", "+",
    // 0xC0
    "+", "-", "-", "|", "-", "+", "|", "|", "+", "+", "=", "=", "|", "=", "+", "=",
    // 0xD0
    "-", "=", "-", "+", "+", "+", "+", "|", "+", "+", "+", "#", "n", "|", "|", "~",
    // 0xE0
    "a", "ss", "c", "p", "S", "s", "m", "t", "F", "T", "O", "d", "8", "O", "E", "#",
    // 0xF0
    "=", "+-", ">=", "<=", "|", "|", "/", "~", "o", ".", "-", "/", "^n", "^2", "*", " ",
};
// clang-format on

// One-character texts of the bytes 32 to 127 (127 shows as "#").
struct LowAsciiTable {
    char text[96][2];
    LowAsciiTable() {
        for (int i = 0; i < 96; ++i) {
            text[i][0] = static_cast<char>(32 + i);
            text[i][1] = '\0';
        }
        text[127 - 32][0] = '#';
    }
};

}  // namespace

const char* ibm_to_ascii(uint8_t ch) {
    static const LowAsciiTable low;
    if (ch >= 128) return kHighAscii[ch - 128];
    if (ch >= 32) return low.text[ch - 32];
    return "";  // control characters have no replacement; convert_char copies them
}

int convert_char(char out[4], uint8_t ch, int mode) {
    if (mode == kConvertStrip && ch >= 128) {
        out[0] = '\0';
        return 0;
    }
    if (mode == kConvertIbmToAsc && ch >= 32) {
        const char* replacement = ibm_to_ascii(ch);
        size_t n = std::strlen(replacement);  // 1 to 3
        std::memcpy(out, replacement, n + 1);
        return static_cast<int>(n);
    }
    out[0] = static_cast<char>(ch);
    out[1] = '\0';
    return 1;
}

}  // namespace kavrin
