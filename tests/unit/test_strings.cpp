// Tests of the small text routines: trimming, case, search, marks, justification,
// addresses, character conversion and break characters.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "source/strings.h"

namespace kavrin {
namespace {

// Checks every byte value, including those above 127 that turn negative as a signed char, so
// is_white must accept exactly tab, line feed, vertical tab, form feed, carriage return and space.
TEST(Strings, WhitespaceIsTheSixControlBytesAndBlank) {
    for (int c = 0; c < 256; ++c) {
        bool expected = c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32;
        EXPECT_EQ(is_white(static_cast<char>(c)), expected) << c;
    }
}

// Each case gives one input with the expected results of ltrim, rtrim and trim; the 0xFF case
// shows that a byte above 127 is kept at either end.
TEST(Strings, TrimRemovesOnlyWhitespace) {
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
        // Three copies are needed because each trim function edits its argument in place.
        std::string l = c.in, r = c.in, t = c.in;
        ltrim(l);
        rtrim(r);
        trim(t);
        EXPECT_EQ(l, c.ltrimmed) << c.in;
        EXPECT_EQ(r, c.rtrimmed) << c.in;
        EXPECT_EQ(t, c.trimmed) << c.in;
    }
}

// The bytes 0x84 and 0x8E and the punctuation right next to the letter ranges ('@' and '[' around
// A to Z, '`' and '{' around a to z) must pass unchanged, so only ASCII letters change case.
TEST(Strings, CaseChangesOnlyAsciiLetters) {
    std::string text = "Abz\x84\x8E[@`{";
    EXPECT_EQ(lower_copy(text), "abz\x84\x8E[@`{");
    EXPECT_EQ(upper_copy(text), "ABZ\x84\x8E[@`{");
    EXPECT_TRUE(equal_ignore_case("FILES.bbs", "files.BBS"));
    EXPECT_FALSE(equal_ignore_case("\x84", "\x8E"));
    EXPECT_FALSE(equal_ignore_case("ab", "abc"));
    EXPECT_EQ(lowname("C:\\BBS\\FILES.BBS"), "c:\\bbs\\files.bbs");
}

// to_long skips leading whitespace, takes one sign only when it is directly followed by digits,
// and stops at the first non-digit; the value wraps in 32 bits, so 2147483648 becomes INT32_MIN
// and 4294967297, which is 2^32 + 1, becomes 1.
TEST(Strings, ToLong) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"  \t42xyz", 42},
        {"-17", -17},
        {"+5", 5},
        {"- 5", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},  // wraps modulo 2^32
        {"4294967297", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(to_long(c.text), c.value) << c.text;
}

// scan_decimal returns how many characters it consumed, counting leading blanks and the sign: " 42
// rest" uses 3 and "+7x" uses 2; "-1" is stored as unsigned 0xFFFFFFFF.
TEST(Strings, ScanDecimalTellsWhatItRead) {
    struct Case {
        const char* text;
        size_t used;
        uint32_t value;
    };
    const Case cases[] = {
        {"", 0, 0},          {"abc", 0, 0},          {"  -", 0, 0}, {"- 5", 0, 0},
        {" 42 rest", 3, 42}, {"-1", 2, 0xFFFFFFFFu}, {"+7x", 2, 7}, {"4294967297", 10, 1},
    };
    for (const Case& c : cases) {
        // Preset to 99 so that the cases which read nothing prove the value is still overwritten
        // with zero.
        uint32_t value = 99;
        EXPECT_EQ(scan_decimal(c.text, value), c.used) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// first_nonblank skips at most thirty blanks or tabs: with thirty it reaches the 'x', with
// thirty-one it returns the blank it stopped on, and an empty or all-blank string gives '\0'.
TEST(Strings, FirstNonblankLooksPastThirtyBlanksAtMost) {
    EXPECT_EQ(first_nonblank(std::string(30, ' ') + "x"), 'x');
    EXPECT_EQ(first_nonblank(std::string(31, ' ') + "x"), ' ');
    EXPECT_EQ(first_nonblank(std::string(30, ' ')), '\0');
    EXPECT_EQ(first_nonblank(""), '\0');
    EXPECT_EQ(first_nonblank("\t y"), 'y');
}

// stristr gives the offset of the first match ignoring case; an empty pattern matches at 0 in
// non-empty text but not in empty text, and a pattern longer than the text is never found.
TEST(Strings, Stristr) {
    EXPECT_EQ(stristr("FILES.BBS", "bbs"), 6u);
    EXPECT_EQ(stristr("FILES.BBS", "zip"), std::string_view::npos);
    EXPECT_EQ(stristr("abc", ""), 0u);
    EXPECT_EQ(stristr("", ""), std::string_view::npos);
    EXPECT_EQ(stristr("ab", "abc"), std::string_view::npos);
}

// With an empty missing text every description counts as present; otherwise an empty description,
// or one that contains the missing text ignoring case, counts as missing.
TEST(Strings, HasDescription) {
    const std::string missing = "No description available";
    EXPECT_TRUE(has_description("", ""));
    EXPECT_TRUE(has_description("anything", ""));
    EXPECT_FALSE(has_description("", missing));
    EXPECT_FALSE(has_description("-- NO DESCRIPTION AVAILABLE --", missing));
    EXPECT_TRUE(has_description("A fine tool", missing));
}

// A mark starting with '~' inserts a line break before the first case-insensitive match of the
// rest, but never at position 0; any other mark cuts the line there and trims the end. Without a
// match a plain mark still trims, while "~" leaves "Line  " as it was. The search begins at the
// from column, so the hyphen inside "A-B.ZIP" is passed over.
TEST(Strings, CutAtMark) {
    struct Case {
        const char* line;
        const char* mark;
        size_t from;
        const char* result;
    };
    const Case cases[] = {
        {"Great tool Note: freeware", "~note:", 0, "Great tool \nNote: freeware"},
        {"Note: freeware", "~Note:", 0, "Note: freeware"},          // at the very start
        {"a Note: b Note: c", "~Note:", 0, "a \nNote: b Note: c"},  // first one only
        {"Utility -- see readme", "--", 0, "Utility"},
        {"Utility  ", "--", 0, "Utility"},  // trimmed when not found
        {"Line", "", 0, "Line"},
        {"Line  ", "~", 0, "Line  "},
        // The mark is looked for from the description column on only.
        {"A-B.ZIP      Tool - the best", "-", 13, "A-B.ZIP      Tool"},
        {"A-B.ZIP      Tool", "-", 13, "A-B.ZIP      Tool"},
        {"A~B.ZIP      x ~B y", "~B", 13, "A~B.ZIP      x ~\nB y"},
        {"NOTE.ZIP     Note: x", "~NOTE", 13, "NOTE.ZIP     \nNote: x"},
        {"NOTE.ZIP     x", "~NOTE", 13, "NOTE.ZIP     x"},
        // A "~" mark never breaks before position 0 of the whole line.
        {"Note: x", "~Note", 0, "Note: x"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        // 1024 is the size of the buffer the line must fit, and c.from is the column the search
        // starts at.
        cut_at_mark(line, c.mark, 1024, c.from);
        EXPECT_EQ(line, c.result) << c.line << " / " << c.mark;
    }
}

// With a '~' mark the line is first shortened to 1022 characters, which leaves room for an
// inserted break and the terminating zero.
TEST(Strings, CutAtTildeMarkShortensToBufferSizeFirst) {
    std::string line(1100, 'x');
    line.replace(1021, 4, "Note");
    cut_at_mark(line, "~", 1024, 0);
    EXPECT_EQ(line.size(), 1022u);
    line = std::string(1100, 'x');
    line.replace(1000, 4, "Note");
    // Trace: the 1100 characters are cut to 1022, "Note" is found at 1000 and a line break goes in
    // before it, giving 1023 characters.
    cut_at_mark(line, "~note", 1024, 0);
    ASSERT_EQ(line.size(), 1023u);  // fits the 1024-byte buffer with its zero
    // Position 999 is the last 'x', 1000 the inserted break, and 1001 to 1004 hold "Note".
    EXPECT_EQ(line.substr(999, 6), "x\nNote");
    // A mark that lay past the shortened end is not found.
    line = std::string(1100, 'x');
    // "Note" at 1030 lies past the 1022-character cut, so only the shortening happens.
    line.replace(1030, 4, "Note");
    cut_at_mark(line, "~note", 1024, 0);
    EXPECT_EQ(line, std::string(1022, 'x'));
}

// pad_to_width both cuts a longer text and pads a shorter one with blanks to exactly the width;
// append_spaces adds nothing for a zero or negative count.
TEST(Strings, PaddingAndReplacing) {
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

// justify_line widens gaps until the line reaches the width, favouring left-most gaps: "a b c" to
// 10 needs five more blanks, so the first gap grows to five blanks and the second to two. A line
// with no blank, or already at or over the width, is left alone.
TEST(Strings, JustifyLine) {
    struct Case {
        const char* line;
        size_t width;
        const char* result;
    };
    const Case cases[] = {
        {"a b c", 10, "a     b  c"},  // left-most gaps first
        {"a b c", 6, "a  b c"},
        {"a b c", 5, "a b c"},     // already at width
        {"abcdef", 10, "abcdef"},  // no blank
        {"a b c d", 20, "a      b      c    d"},
        {"abcdefghij", 5, "abcdefghij"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        justify_line(line, c.width);
        EXPECT_EQ(line, c.result) << c.line << " to " << c.width;
        // The exact-width check applies only to lines that have a blank and are shorter than the
        // width.
        if (std::string_view(c.line).find(' ') != std::string_view::npos &&
            std::string_view(c.line).size() < c.width) {
            EXPECT_EQ(line.size(), c.width);
        }
    }
    std::string wide = "a b";
    // The result stops at 255 characters however wide the request.
    justify_line(wide, 1000);  // the work line holds 255 characters
    EXPECT_EQ(wide.size(), 255u);
}

// parse_address sets the zone only when a colon is present, resets the point to 0 when it is
// absent, keeps the domain without an '@', reads net as 0 when it has no digits, and cuts a long
// domain to 63 characters.
TEST(Strings, ParseAddress) {
    fido_addr a;
    a.domain = "keep";
    parse_address("2:246/100.5", a);
    EXPECT_EQ(a.zone, 2);
    EXPECT_EQ(a.net, 246);
    EXPECT_EQ(a.node, 100);
    EXPECT_EQ(a.point, 5);
    EXPECT_EQ(a.domain, "keep");

    parse_address("240/7", a);
    EXPECT_EQ(a.zone, 2);  // no colon: kept
    EXPECT_EQ(a.net, 240);
    EXPECT_EQ(a.node, 7);
    EXPECT_EQ(a.point, 0);
    EXPECT_EQ(a.domain, "keep");

    parse_address("1:2/3@fidonet", a);
    EXPECT_EQ(a.zone, 1);
    EXPECT_EQ(a.domain, "fidonet");

    parse_address("9:x/4", a);  // no digits before the slash
    EXPECT_EQ(a.net, 0);
    EXPECT_EQ(a.node, 4);

    fido_addr b;
    parse_address("1:2/3@" + std::string(100, 'd'), b);
    EXPECT_EQ(b.domain, std::string(63, 'd'));
}

// format_address leaves out a zero zone and a zero point, and with node 0 the point is dropped
// too, as "2:246/0" shows; a non-empty domain follows an '@', and 65535 prints unsigned.
TEST(Strings, FormatAddress) {
    struct Case {
        uint16_t zone, net, node, point;
        const char* domain;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 5, 0, "", "5"},
        {2, 246, 0, 3, "", "2:246/0"},
        {2, 246, 100, 0, "", "2:246/100"},
        {2, 246, 100, 5, "fidonet", "2:246/100.5@fidonet"},
        {0, 246, 1, 0, "", "246/1"},
        {65535, 65535, 65535, 65535, "", "65535:65535/65535.65535"},
    };
    for (const Case& c : cases) {
        fido_addr a;
        a.zone = c.zone;
        a.net = c.net;
        a.node = c.node;
        a.point = c.point;
        a.domain = c.domain;
        EXPECT_EQ(format_address(a), c.text);
    }
}

// An address with net 0 is replaced as a whole by own, point and domain included, and true is
// returned; one with zone, net and node set is left untouched and false is returned.
TEST(Strings, DefaultAddressReplacesTheWholeRecord) {
    fido_addr own;
    own.zone = 2;
    own.net = 246;
    own.node = 1;
    own.point = 9;
    own.domain = "fidonet";
    fido_addr a;
    a.zone = 2;
    a.node = 100;
    a.point = 4;
    EXPECT_TRUE(default_address(a, own));
    EXPECT_EQ(a, own);
    fido_addr full;
    full.zone = 1;
    full.net = 2;
    full.node = 3;
    EXPECT_FALSE(default_address(full, own));
    EXPECT_EQ(full.zone, 1);
}

// The IBMTOASC replacements of 0x80 to 0xFF, sixteen to a row, separated by blanks;
// the last one (0xFF) is a blank and is not written in the row.
const char* const kTableRows[8] = {
    "C ue e a ae a a c e ee e ie i i Ae A", "E ae AE o oe o u u ye Oe Ue c P Y Pt f",
    "a i o u n N a o ? - ! 1/2 1/4 ! < >",  "# # # | | | | + + | | + + + + +",
    "+ - - | - + | | + + = = | = + =",      "- = - + + + + | + + + # n | | ~",
    "a ss c p S s m t F T O d 8 O E #",     "= +- >= <= | | / ~ o . - / ^n ^2 *",
};

// The expected list is built by splitting each row at blanks, then adding a blank for 0xFF; the
// assertion makes sure this gives 128 entries for 0x80 to 0xFF. Printable ASCII maps to itself,
// and 127 maps to "#".
TEST(Strings, IbmToAsciiTable) {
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

// convert_char writes the result with a terminating zero and returns its length; the IBM-to-ASCII
// mode may expand one byte to three characters, strip mode drops bytes above 127, and none mode or
// an unknown mode such as 7 copies the byte.
TEST(Strings, ConvertChar) {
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
        // Filled with 'z' so that a missing terminating zero would show up in the string
        // comparison.
        char out[4] = {'z', 'z', 'z', 'z'};
        EXPECT_EQ(convert_char(out, c.ch, c.mode), c.length) << int(c.ch) << "/" << c.mode;
        EXPECT_STREQ(out, c.out) << int(c.ch) << "/" << c.mode;
    }
}

// Each function returns the character itself when it belongs to its set and '\0' otherwise:
// closing punctuation and operators break after, while whitespace, opening brackets and '#' break
// before.
TEST(Strings, BreakCharacters) {
    const std::string after = "/-:;,.!?&)]}=\\+*_";
    const std::string before = "\t\n\v\f\r ([{#";
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        bool is_after = c != 0 && after.find(ch) != std::string::npos;
        bool is_before = c != 0 && before.find(ch) != std::string::npos;
        EXPECT_EQ(is_break_after(ch), is_after ? ch : '\0') << c;
        EXPECT_EQ(is_break_before(ch), is_before ? ch : '\0') << c;
    }
}

// format_text and append_format build printf-style text without a fixed buffer, so 5000 characters
// come through whole; append_format adds to the string it is given.
TEST(Strings, FormatTextHasNoSizeLimit) {
    std::string big(5000, 'x');
    EXPECT_EQ(format_text("<%s>", big.c_str()), "<" + big + ">");
    std::string out = "a";
    append_format(out, "%03d|%s", 7, "z");
    EXPECT_EQ(out, "a007|z");
    append_format(out, "%s", big.c_str());
    EXPECT_EQ(out.size(), 6u + 5000u);
}

}  // namespace
}  // namespace kavrin
