// Tests of character conversion for plain-ASCII output.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "text/charconvert.h"

namespace kavrin {
namespace {

// The IBMTOASC replacements of 0x80 to 0xFF, sixteen to a row, separated by blanks;
// the last one (0xFF) is a blank and is not written in the row.
const char* const kTableRows[8] = {
    "C ue e a ae a a c e ee e ie i i Ae A", "E ae AE o oe o u u ye Oe Ue c P Y Pt f",
    "a i o u n N a o ? - ! 1/2 1/4 ! < >",  "# # # | | | | + + | | + + + + +",
    "+ - - | - + | | + + = = | = + =",      "- = - + + + + | + + + # n | | ~",
    "a ss c p S s m t F T O d 8 O E #",     "= +- >= <= | | / ~ o . - / ^n ^2 *",
};

TEST(CharConvert, IbmToAsciiTable) {
    std::vector<std::string> expected;
    for (const char* row : kTableRows) {
        std::istringstream words(row);
        std::string w;
        while (words >> w) expected.push_back(w);
    }
    expected.push_back(" ");
    ASSERT_EQ(expected.size(), 128u);
    for (int c = 128; c < 256; ++c) {
        EXPECT_EQ(ibm_to_ascii(static_cast<uint8_t>(c)), expected[c - 128]) << std::hex << c;
    }
    for (int c = 32; c < 127; ++c) {
        EXPECT_EQ(ibm_to_ascii(static_cast<uint8_t>(c)), std::string(1, static_cast<char>(c)));
    }
    EXPECT_STREQ(ibm_to_ascii(127), "#");
}

TEST(CharConvert, ConvertChar) {
    struct Case {
        uint8_t ch;
        int mode;
        const char* out;
        int length;
    };
    const Case cases[] = {
        {0x84, kConvertIbmToAsc, "ae", 2},
        {0xAB, kConvertIbmToAsc, "1/2", 3},
        {0xFF, kConvertIbmToAsc, " ", 1},
        {'\t', kConvertIbmToAsc, "\t", 1},
        {'A', kConvertIbmToAsc, "A", 1},
        {0x84, kConvertStrip, "", 0},
        {'A', kConvertStrip, "A", 1},
        {0x84, kConvertNone, "\x84", 1},
        {0x84, 7, "\x84", 1},
    };
    for (const Case& c : cases) {
        char out[4] = {'z', 'z', 'z', 'z'};
        EXPECT_EQ(convert_char(out, c.ch, c.mode), c.length) << int(c.ch) << "/" << c.mode;
        EXPECT_STREQ(out, c.out) << int(c.ch) << "/" << c.mode;
    }
}

}  // namespace
}  // namespace kavrin
