// Tests of editing text: whitespace, trimming, padding and replacing.
#include <gtest/gtest.h>

#include "source/textedit.h"

namespace kavrin {
namespace {

// Covers all 256 byte values, so high bytes that are negative as signed char must not count as
// whitespace.
TEST(TextEdit, WhitespaceIsTheSixControlBytesAndBlank) {
    for (int c = 0; c < 256; ++c) {
        bool expected = c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32;
        EXPECT_EQ(is_white(static_cast<char>(c)), expected) << c;
    }
}

// Each case lists one input with the results of ltrim, rtrim and trim; 0xFF stays at both ends.
TEST(TextEdit, TrimRemovesOnlyWhitespace) {
    struct Case {
        const char* in;
        const char* ltrimmed;
        const char* rtrimmed;
        const char* trimmed;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\r\n\v\f", "", "", ""},
        {"  a b  ", "a b  ", "  a b", "a b"},
        {"\xff"
         "a\xff",
         "\xff"
         "a\xff",
         "\xff"
         "a\xff",
         "\xff"
         "a\xff"},  // 255 is no blank
    };
    for (const Case& c : cases) {
        // Separate copies because each trim function changes its argument in place.
        std::string l = c.in, r = c.in, t = c.in;
        ltrim(l);
        rtrim(r);
        trim(t);
        EXPECT_EQ(l, c.ltrimmed) << c.in;
        EXPECT_EQ(r, c.rtrimmed) << c.in;
        EXPECT_EQ(t, c.trimmed) << c.in;
    }
}

// At most thirty leading blanks or tabs are skipped; with thirty-one the blank is returned, and an
// empty or all-blank string gives '\0'.
TEST(TextEdit, FirstNonblankLooksPastThirtyBlanksAtMost) {
    EXPECT_EQ(first_nonblank(std::string(30, ' ') + "x"), 'x');
    EXPECT_EQ(first_nonblank(std::string(31, ' ') + "x"), ' ');
    EXPECT_EQ(first_nonblank(std::string(30, ' ')), '\0');
    EXPECT_EQ(first_nonblank(""), '\0');
    EXPECT_EQ(first_nonblank("\t y"), 'y');
}

// pad_to_width cuts or pads to the exact width; append_spaces ignores zero and negative counts.
TEST(TextEdit, PaddingAndReplacing) {
    std::string text = "LONGNAME.ZIP";
    pad_to_width(text, 8);
    EXPECT_EQ(text, "LONGNAME");
    text = "A";
    pad_to_width(text, 3);
    EXPECT_EQ(text, "A  ");
    append_spaces(text, -2);
    append_spaces(text, 0);
    EXPECT_EQ(text, "A  ");
    append_spaces(text, 2);
    EXPECT_EQ(text, "A    ");
    text = "a.b.c";
    replace_char(text, '.', '\n');
    EXPECT_EQ(text, "a\nb\nc");
}

}  // namespace
}  // namespace kavrin
