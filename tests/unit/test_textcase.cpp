// Tests of the case of text: changing, comparing and searching ignoring case.
#include <gtest/gtest.h>

#include "source/textcase.h"

namespace kavrin {
namespace {

TEST(TextCase, CaseChangesOnlyAsciiLetters) {
    std::string text = "Abz\x84\x8E[@`{";
    EXPECT_EQ(lower_copy(text), "abz\x84\x8E[@`{");
    EXPECT_EQ(upper_copy(text), "ABZ\x84\x8E[@`{");
    EXPECT_TRUE(equal_ignore_case("FILES.bbs", "files.BBS"));
    EXPECT_FALSE(equal_ignore_case("\x84", "\x8E"));
    EXPECT_FALSE(equal_ignore_case("ab", "abc"));
    EXPECT_EQ(lowname("C:\\BBS\\FILES.BBS"), "c:\\bbs\\files.bbs");
}

TEST(TextCase, Stristr) {
    EXPECT_EQ(stristr("FILES.BBS", "bbs"), 6u);
    EXPECT_EQ(stristr("FILES.BBS", "zip"), std::string_view::npos);
    EXPECT_EQ(stristr("abc", ""), 0u);
    EXPECT_EQ(stristr("", ""), std::string_view::npos);
    EXPECT_EQ(stristr("ab", "abc"), std::string_view::npos);
    EXPECT_EQ(stristr("aaAB", "aab"), 1u);  // a first character that repeats
    EXPECT_EQ(stristr("AaAaB", "aab"), 2u);  // places of either case, in turn
    EXPECT_EQ(stristr("aAxAb", "ab"), 3u);
    EXPECT_EQ(stristr("xxaB", "AB"), 2u);  // a match that ends the text
    EXPECT_EQ(stristr("xxxA", "ab"), std::string_view::npos);
    EXPECT_EQ(stristr("xy[Missing]", "[MISSING]"), 2u);
    EXPECT_EQ(stristr("\x84X \x84x", "\x84x"), 0u);  // only ASCII letters fold
    EXPECT_EQ(stristr("\x8E"
                      "x",
                      "\x84x"),
              std::string_view::npos);
}

TEST(TextCase, OrderIgnoringCaseComparesLettersAsCapitals) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"files.bbs", "FILES.BBS", 0},
        {"A", "b", -1},
        {"_", "a", 1},  // letters fold to capitals, which come before "_"
        {"[", "z", 1},
        {"ab", "ABC", -1},
        {"\x84", "\x8E", -1},  // bytes beyond ASCII as unsigned, case kept
        {"\xFF", "z", 1},
    };
    for (const Case& c : cases) {
        const int got = compare_ignore_case(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(compare_ignore_case(c.b, c.a), -got) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace kavrin
