// Tests of the wildcard matcher, its syntax check and the reporting front ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/wildcard.h"

namespace kavrin {
namespace {

// Each row fixes which result code match_pattern gives, so a change in the order of its checks
// shows up here. For example, "FILE.ZIP" against "FILE.ZIPX" runs out of pattern first and gives
// kPatternEnded, while against "FILE.ZI" the text runs out first and gives kTextEnded.
TEST(Wildcard, MatchPatternResults) {
    struct Case {
        const char* pattern;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"FILE.ZIP", "FILE.ZIP", kMatch},
        {"FILE.ZIP", "FILE.ZIPX", kPatternEnded},
        {"FILE.ZIP", "FILE.ZI", kTextEnded},
        {"FILE.ZIP", "FILE.ARJ", kLiteralDiffers},
        {"file.zip", "FILE.ZIP", kLiteralDiffers},  // case-sensitive
        {"*.ZIP", "FILE.ZIP", kMatch},
        {"*.ZIP", ".ZIP", kMatch},
        {"*.ZIP", "FILE.ARJ", kTextEnded},
        {"FILE?.ZIP", "FILE1.ZIP", kMatch},
        {"FILE?.ZIP", "FILE.ZIP", kLiteralDiffers},
        // A trailing star: A* matches A, but A** and A*? do not.
        {"A*", "A", kMatch},
        {"A**", "A", kTextEnded},
        {"A*?", "A", kTextEnded},
        {"A**", "AB", kMatch},
        {"A*?", "AB", kMatch},
        {"A*??", "AB", kTextEnded},
        {"*", "", kMatch},
        {"*A*B", "xxAyyB", kMatch},
        {"*A*B", "xxAyyBz", kTextEnded},
        {"*AB", "AAB", kMatch},
        // Escapes.
        {"\\*", "*", kMatch},
        {"\\*", "A", kLiteralDiffers},
        {"A\\", "AB", kMalformed},
        {"*\\", "AB", kMalformed},
        {"*\\*", "AB*", kMatch},
        // Sets and ranges.
        {"[A-C]*.ZIP", "BOOK.ZIP", kMatch},
        {"[A-C]*.ZIP", "DOOM.ZIP", kNotInSet},
        {"[C-A]X", "BX", kMatch},  // ends in either order
        {"[!A-C]*", "DOOM.ZIP", kMatch},
        {"[^A-C]*", "BOOK.ZIP", kNotInSet},
        {"[AB]", "B", kMatch},
        {"[AB]", "C", kNotInSet},
        {"[\\]]", "]", kMatch},
        {"[\\-]", "-", kMatch},
        {"[a\\-c]", "b", kNotInSet},  // the escaped hyphen is a member, not a range
        {"[*?]", "?", kMatch},
        {"*[0-9]", "FILE7", kMatch},
        {"*[0-9]", "FILE", kTextEnded},
        // Malformed sets where the matcher meets them.
        {"FILE[", "FILE1.ZIP", kMalformed},
        {"FILE[]", "FILE1.ZIP", kMalformed},
        {"[!]", "A", kMalformed},
        {"[A-", "A", kMalformed},
        {"[A-]", "A", kMalformed},
        {"[A-\\", "A", kMalformed},
        {"[A", "B", kMalformed},
        {"[A", "A", kMalformed},
        {"[AB", "A", kMalformed},
        {"[AB\\", "A", kMalformed},
        // A member found early skips the rest of the set unchecked.
        {"[AB-]", "A", kMatch},
        {"FILE[", "FOO", kLiteralDiffers},
    };
    // The streamed pattern and text name the failing row, since the table itself carries no
    // labels.
    for (const Case& c : cases) {
        EXPECT_EQ(match_pattern(c.pattern, c.text), c.result)
            << "pattern " << c.pattern << " text " << c.text;
    }
}

// Every byte from 1 to 255 is tried against a range over the upper half. Only 0x80 and above may
// match, which holds when set bounds and text bytes are compared as unsigned values.
TEST(Wildcard, SetsCompareUnsignedBytes) {
    const std::string high = "[\x80-\xff]";
    for (int c = 1; c < 256; ++c) {
        std::string text(1, static_cast<char>(c));
        EXPECT_EQ(match_pattern(high, text), c >= 0x80 ? kMatch : kNotInSet) << c;
    }
    // Reversed bounds still span the range, as "[C-A]X" does in the table above.
    EXPECT_EQ(match_pattern("[\xff-\x80]", "\x84"), kMatch);
    EXPECT_EQ(match_pattern("[!\x80-\xff]", "A"), kMatch);
}

// check_pattern returns true only for kPatternOk and writes its code through the reference.
// Starting at 99 shows that the code is written on success too. It reads the whole set, so
// "[AB-]X" is kRangeOpen even though match_pattern already succeeds at A. A ']' right after '['
// closes the set, so "[]A]" is kSetEmpty.
TEST(Wildcard, CheckPattern) {
    struct Case {
        const char* pattern;
        int error;
    };
    const Case cases[] = {
        {"", kPatternOk},      {"*.ZIP", kPatternOk},    {"[A-C]?\\*", kPatternOk},
        {"[!A]", kPatternOk},  {"[\\]]", kPatternOk},    {"[a\\-c]", kPatternOk},
        {"A\\", kEscapeAtEnd}, {"[A\\", kEscapeAtEnd},   {"[A-\\", kEscapeAtEnd},
        {"[A-", kRangeOpen},   {"[A-]", kRangeOpen},     {"[AB-]X", kRangeOpen},
        {"FILE[", kSetOpen},   {"[AB", kSetOpen},        {"[!", kSetOpen},
        {"[A-B", kSetOpen},    {"FILE[]", kSetEmpty},    {"[!]", kSetEmpty},
        {"[]A]", kSetEmpty},   {"[A]x\\", kEscapeAtEnd}, {"[A][", kSetOpen},
    };
    for (const Case& c : cases) {
        int error = 99;
        EXPECT_EQ(check_pattern(c.pattern, error), c.error == kPatternOk) << c.pattern;
        EXPECT_EQ(error, c.error) << c.pattern;
    }
}

// A star, question mark, bracket or backslash each count as a wildcard; a plain name or an empty
// string has none.
TEST(Wildcard, HasWildcards) {
    EXPECT_FALSE(has_wildcards("README.TXT"));
    EXPECT_FALSE(has_wildcards(""));
    for (const char* p : {"*", "A?", "[A]", "A\\B"}) EXPECT_TRUE(has_wildcards(p)) << p;
}

// Reports go through report_hook to a static list. A plain function such as capture can reach that
// list without bound state. SetUp clears the list and installs the hook, and TearDown removes it
// so tests outside this fixture start with no hook.
class Reports : public ::testing::Test {
  protected:
    static std::vector<std::string>& seen() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void capture(std::string_view text) { seen().emplace_back(text); }
    void SetUp() override {
        seen().clear();
        report_hook() = &capture;
    }
    void TearDown() override { report_hook() = nullptr; }
};

// match_name returns 1 or 0 and folds only ASCII letters: 0x84 and 0x8E stay distinct. Unlike
// match_pattern, an empty pattern or an empty name gives 0, even for "*".
TEST_F(Reports, MatchNameIgnoresAsciiCase) {
    struct Case {
        const char* pattern;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"*.zip", "FILE.ZIP", 1},
        {"FILE?.ZIP", "file1.zip", 1},
        {"FILE?.ZIP", "FILE.ZIP", 0},
        {"[A-C]*.ZIP", "book.zip", 1},
        {"[a-c]*.ZIP", "DOOM.ZIP", 0},
        {"[!A-C]*", "DOOM.ZIP", 1},
        {"README", "readme", 1},
        {"README", "README.TXT", 0},
        {"", "FILE", 0},
        {"*", "", 0},
        {"\x84*", "\x84X", 1},
        {"\x84*", "\x8EX", 0},  // umlauts have no case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(match_name(c.pattern, c.text, "LABEL"), c.result) << c.pattern << " / " << c.text;
    }
    // Well-formed patterns produce no report.
    EXPECT_TRUE(seen().empty());
}

// A malformed pattern is reported once, under its label, and only when matching reaches the fault.
// "FILE[" against "FOO" fails on the literal first, so there is no report. "[AB-]" matches at A,
// yet the check still flags the open range, so it is reported as suspicious with result 1.
TEST_F(Reports, MalformedPatternsAreReportedUnderTheirLabel) {
    struct Case {
        const char* pattern;
        const char* text;
        int result;
        const char* report;  // empty: none
    };
    const Case cases[] = {
        {"FILE[", "FILE1.ZIP", 0, "nokill.lst: [..] construct is open in \"FILE[\"."},
        {"FILE[", "FOO", 0, ""},
        {"FILE[]", "FILE1.ZIP", 0, "nokill.lst: [..] construct is empty in \"FILE[]\"."},
        {"[A-]", "A", 0, "nokill.lst: No end of range in [..] construct of \"[A-]\"."},
        {"A\\", "AB", 0, "nokill.lst: Literal escape at end of pattern \"A\\\"."},
        {"[AB-]", "A", 1, "nokill.lst: \"[AB-]\" suspicious pattern format."},
        {"*.ZIP", "A.ZIP", 1, ""},
    };
    for (const Case& c : cases) {
        seen().clear();
        EXPECT_EQ(match_checked(c.pattern, c.text, "nokill.lst"), c.result) << c.pattern;
        if (*c.report == '\0') {
            EXPECT_TRUE(seen().empty()) << c.pattern;
        } else {
            ASSERT_EQ(seen().size(), 1u) << c.pattern;
            EXPECT_EQ(seen()[0], c.report);
        }
        seen().clear();
        // With an empty label the same call must stay silent.
        match_checked(c.pattern, c.text, "");  // an empty label reports nothing
        EXPECT_TRUE(seen().empty()) << c.pattern;
    }
}

// The pattern is reported in upper case, the same case-folded form match_name matches with.
TEST_F(Reports, MatchNameReportsThePatternInUpperCase) {
    EXPECT_EQ(match_name("file[", "FILE1.ZIP", "IGNOREFILE"), 0);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0], "IGNOREFILE: [..] construct is open in \"FILE[\".");
}

// Percent signs come back unchanged, so neither label nor pattern is expanded as a printf format.
TEST_F(Reports, LabelAndPatternAreNeverFormats) {
    EXPECT_EQ(match_checked("%s%n[", "%s%nA", "%s%n"), 0);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0], "%s%n: [..] construct is open in \"%s%n[\".");
}

// With no hook installed, a malformed pattern still yields 0 and nothing is called.
TEST(Wildcard, NoHookMeansNoReport) {
    report_hook() = nullptr;
    EXPECT_EQ(match_checked("FILE[", "FILE1", "label"), 0);
}

}  // namespace
}  // namespace kavrin
