// Tests of editing text: whitespace, trimming, padding and replacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/textedit.h"

namespace kavrin {
namespace {

TEST(TextEdit, WhitespaceIsTheSixControlBytesAndBlank) {
    for (int c = 0; c < 256; ++c) {
        // The bytes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return; no
        // byte above 127 counts.
        bool expected = c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32;
        EXPECT_EQ(is_white(static_cast<char>(c)), expected) << c;
    }
}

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
        // Each trim works on its own copy of the input, so the three results stay apart.
        std::string l = c.in, r = c.in, t = c.in;
        ltrim(l);
        rtrim(r);
        trim(t);
        EXPECT_EQ(l, c.ltrimmed) << c.in;
        EXPECT_EQ(r, c.rtrimmed) << c.in;
        EXPECT_EQ(t, c.trimmed) << c.in;
    }
}

TEST(TextEdit, FirstNonblankLooksPastThirtyBlanksAtMost) {
    // first_nonblank passes at most 30 whitespace bytes and returns the byte after them, or NUL at
    // the end. Thirty blanks then "x" give 'x', but 31 blanks give the 31st, a blank.
    EXPECT_EQ(first_nonblank(std::string(30, ' ') + "x"), 'x');
    EXPECT_EQ(first_nonblank(std::string(31, ' ') + "x"), ' ');
    EXPECT_EQ(first_nonblank(std::string(30, ' ')), '\0');
    EXPECT_EQ(first_nonblank(""), '\0');
    EXPECT_EQ(first_nonblank("\t y"), 'y');
}

// Blanks are passed eight at a time: runs ending on either side of an eight-byte
// boundary, tabs within and behind a run, and bytes above 127 must all stop the scan
// where a byte-by-byte scan stops.
TEST(TextEdit, LeadingWhiteSpaceOfAnyLength) {
    struct Case {
        std::string in;
        char first;           // first_nonblank
        std::string trimmed;  // trim_view
    };
    // After 30 tabs, the limit returns '\v' even though it is whitespace, while trim_view passes a
    // run of any length and leaves "".
    std::vector<Case> cases = {
        {"", '\0', ""},
        {"\t", '\0', ""},
        {std::string(8, ' ') + "\t" + std::string(8, ' ') + "x", 'x', "x"},
        {std::string(7, ' ') + "\t" + std::string(7, ' ') + "y ", 'y', "y"},
        {"\t\t\t\t\t\t\t\t\t z", 'z', "z"},
        {"   \t    x2345678 ", 'x', "x2345678"},
        {" \t \t \t \t \v  \t   w", 'w', "w"},
        {std::string(16, ' ') + "\x80" + std::string(3, ' '), '\x80', "\x80"},
        {std::string(9, ' ') + "\xff\xa0 ", '\xff', "\xff\xa0"},
        {std::string(24, ' ') + "\r\n", '\0', ""},
        {std::string(29, ' ') + "\tq", 'q', "q"},
        {std::string(31, ' ') + "\tq", ' ', "q"},
        {std::string(30, '\t') + "\v", '\v', ""},
    };
    // The lengths sit on both sides of each multiple of eight and of the 30-byte limit.
    for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 29, 30, 31, 32, 33, 40, 64}) {
        const std::string blanks(n, ' ');
        // Past 30 blanks first_nonblank returns a blank. At 30 or fewer it returns the first other
        // byte, or NUL when none is left.
        cases.push_back({blanks, n > 30 ? ' ' : '\0', ""});
        cases.push_back({blanks + "a b", n > 30 ? ' ' : 'a', "a b"});
        cases.push_back({blanks + "\x84" + blanks, n > 30 ? ' ' : '\x84', "\x84"});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(first_nonblank(c.in), c.first) << '"' << c.in << '"';
        // trim_view and trim must agree whatever the length of the leading run.
        EXPECT_EQ(trim_view(c.in), c.trimmed) << '"' << c.in << '"';
        std::string trimmed = c.in;
        trim(trimmed);
        EXPECT_EQ(trimmed, c.trimmed) << '"' << c.in << '"';
    }
}

TEST(TextEdit, PaddingAndReplacing) {
    std::string text = "LONGNAME.ZIP";
    // pad_to_width both cuts longer text and pads shorter text with blanks to exactly the width.
    pad_to_width(text, 8);
    EXPECT_EQ(text, "LONGNAME");
    text = "A";
    pad_to_width(text, 3);
    EXPECT_EQ(text, "A  ");
    // A count of zero or below adds nothing.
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
