// Tests of the case of text: changing, comparing and searching ignoring case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/textcase.h"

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
    EXPECT_EQ(stristr("aaAB", "aab"), 1u);   // a first character that repeats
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

// A prepared search starts from the pattern's rarest byte, looked for in both cases,
// then compares the whole pattern around it: it must find the first match wherever
// that byte stands in the pattern, skip the places where the byte stands without a
// match, and keep matches inside the text.
TEST(TextCase, PreparedSearchFindsAsStristr) {
    struct Case {
        const char* text;
        const char* pattern;
        size_t at;
    };
    constexpr size_t npos = std::string_view::npos;
    const Case cases[] = {
        {"Description of file 1, no description available", "No description available", 23},
        {"NO DESCRIPTION AVAILABLE", "no description available", 0},
        {"no description availabl", "no description available", npos},  // one byte short
        {"vvvv available", "available", 5},  // the rare byte first stands without a match
        {"xyzzy", "zy", 3},                  // the rare byte at the pattern's end
        {"Zy zY", "zy", 0},
        {"a[b] [B]", "[b]", 1},
        {"xy[MISSING", "[missing]", npos},
        {"\xC1\xE1 \xE1"
         "a",
         "\xE1"
         "A",
         3},  // only ASCII letters fold
        {"\xC1"
         "a",
         "\xE1"
         "a",
         npos},
        {"abc", "", 0},
        {"", "", npos},
        {"", "a", npos},
        {"ab", "abc", npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaselessSearch(c.pattern).find(c.text), c.at) << c.text << " / " << c.pattern;
        EXPECT_EQ(stristr(c.text, c.pattern), c.at) << c.text << " / " << c.pattern;
    }
    // Every text up to five bytes and pattern up to three over a few bytes (letters of
    // both kinds of frequency, a blank, a byte above 127) against a plain search.
    const std::string bytes = "aAb \xC1";
    const auto strings_up_to = [&bytes](size_t length) {
        std::vector<std::string> all{""};
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].size() == length) continue;
            for (char b : bytes) all.push_back(all[i] + b);
        }
        return all;
    };
    const std::vector<std::string> texts = strings_up_to(5);
    for (const std::string& pattern : strings_up_to(3)) {
        const CaselessSearch search(pattern);
        for (const std::string& text : texts) {
            size_t expected = npos;
            for (size_t i = 0; !text.empty() && i + pattern.size() <= text.size(); ++i) {
                size_t k = 0;
                while (k < pattern.size() && upper_ascii(text[i + k]) == upper_ascii(pattern[k]))
                    ++k;
                if (k == pattern.size()) {
                    expected = i;
                    break;
                }
            }
            ASSERT_EQ(search.find(text), expected) << text << " / " << pattern;
        }
    }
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

// Names are compared eight bytes at a time: a difference in any column of a word or
// of a short last word, bytes next to the letters and above 127 (0xE1 is 'a' with its
// high bit set) and names that begin one another must order as compare_ignore_case.
TEST(TextCase, CompareWithCapitalsOrdersAsIgnoringCase) {
    const std::string bytes = std::string("\0@AZ[`az{\x7f\x80\xc1\xe1\xfa\xfb\xff", 16);
    const std::string prefix = "File0001.zip.Txt.Doc";
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (size_t column : {0, 1, 7, 8, 9, 15, 16, 19}) {
        for (size_t tail : {0, 1, 4}) {
            for (char x : bytes) {
                for (char y : bytes) {
                    if (upper_ascii(y) != y) continue;  // the second name is in capitals
                    const std::string name = prefix.substr(0, column) + x + std::string(tail, 'q');
                    const std::string capitals =
                        upper_copy(prefix.substr(0, column)) + y + std::string(tail, 'Q');
                    EXPECT_EQ(sign(compare_with_capitals(name, capitals)),
                              sign(compare_ignore_case(name, capitals)))
                        << column << ' ' << tail << ' ' << int(x) << ' ' << int(y);
                }
            }
        }
    }
    for (size_t n = 0; n <= 20; ++n) {  // one name beginning the other
        const std::string name = prefix.substr(0, n);
        for (size_t m : {n, n + 1, n + 8}) {
            const std::string capitals = upper_copy((prefix + "ABCDEFGH").substr(0, m));
            EXPECT_EQ(sign(compare_with_capitals(name, capitals)), m == n ? 0 : -1)
                << n << ' ' << m;
            EXPECT_EQ(sign(compare_with_capitals(capitals, upper_copy(name))), m == n ? 0 : 1);
        }
    }
}

// Names are matched eight bytes at a time and found by a hash folded as it is read: a
// difference in any column of a word or of a short last word, bytes next to the
// letters and above 127: names are equal exactly where compare_ignore_case orders them
// equal, and names equal ignoring case hash alike.
TEST(TextCase, EqualIgnoringCaseMatchesTheOrderAndHashesAlike) {
    const std::string bytes = std::string("\0@AZ[`az{\x7f\x80\xc1\xe1\xfa\xfb\xff", 16);
    const std::string prefix = "File0001.zip.Txt.Doc";
    for (size_t column : {0, 1, 6, 7, 8, 9, 15, 16, 19}) {
        for (size_t tail : {0, 1, 4}) {
            for (char x : bytes) {
                for (char y : bytes) {
                    const std::string a = prefix.substr(0, column) + x + std::string(tail, 'q');
                    const std::string b =
                        upper_copy(prefix.substr(0, column)) + y + std::string(tail, 'Q');
                    const bool equal = compare_ignore_case(a, b) == 0;
                    EXPECT_EQ(equal_ignore_case(a, b), equal)
                        << column << ' ' << tail << ' ' << int(x) << ' ' << int(y);
                    if (equal) {
                        EXPECT_EQ(caseless_hash(a), caseless_hash(b)) << a;
                    }
                }
            }
        }
    }
    for (size_t n = 0; n <= 20; ++n) {  // one name beginning the other
        const std::string name = prefix.substr(0, n);
        EXPECT_TRUE(equal_ignore_case(name, lower_copy(name))) << n;
        EXPECT_EQ(caseless_hash(name), caseless_hash(lower_copy(name))) << n;
        EXPECT_FALSE(equal_ignore_case(name, (prefix + "x").substr(0, n + 1))) << n;
        // A short name padded with zero bytes is another name and hashes apart.
        EXPECT_NE(caseless_hash(name), caseless_hash(name + '\0')) << n;
    }
}

}  // namespace
}  // namespace kavrin
