// Tests of the line breaker: the plain form of the screen and the log, and the rules
// that file lines add (a continuation prefix, a line limit, single blanks only).
#include <gtest/gtest.h>

#include <string>

#include "source/linewrap.h"

namespace kavrin {
namespace {

TEST(LineWrap, PlainLinesWithIndent) {
    struct Case {
        const char* what;
        std::string text;
        std::string lines;
    };
    // Breaks fall at the last blank within 20 columns, each later line starts with 2 blanks, and a
    // 25-character word is cut after 20.
    const Case cases[] = {
        {"fits", "short text", "short text"},
        {"after a blank", "aaaa bbbb cccc dddd eeee", "aaaa bbbb cccc dddd\n  eeee"},
        {"at a line feed", "one\ntwo", "one\n  two"},
        {"a word longer than the line is cut", std::string(25, 'x'),
         std::string(20, 'x') + "\n  " + std::string(5, 'x')},
        {"blanks around the text go", "  padded  ", "padded"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The string is filled beforehand to show that wrap_plain replaces the earlier contents
        // rather than appending to them.
        std::string lines = "old contents";
        wrap_plain(lines, text, 20, 2);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(LineWrap, Rules) {
    WrapRules marked;
    marked.width = 10;
    marked.prefix = " |";
    marked.max_lines = 2;
    WrapRules single;
    single.width = 8;
    single.single_blanks_only = true;
    single.longest_line = 12;
    WrapRules any = single;
    any.single_blanks_only = false;
    struct Case {
        const char* what;
        const WrapRules& rules;
        std::string text;
        std::string lines;
    };
    // With marked, 'aaaa bbbb' (9 columns) fits width 10, the next line carries ' |', and
    // max_lines 2 drops everything from 'eeee' on. With single, a double blank is no break point,
    // so the first line runs on to 'defgh' within longest_line 12. A 16-character word is cut at
    // 12, not at width 8.
    const Case cases[] = {
        {"a prefix, and the text beyond the last line dropped", marked,
         "aaaa bbbb cccc dddd eeee ffff gggg", "aaaa bbbb\n |cccc dddd"},
        {"a line runs on to a single blank", single, "abc  defgh ij", "abc  defgh\nij"},
        {"any blank otherwise", any, "abc  defgh ij", "abc\ndefgh\nij"},
        {"a word too long runs on to the longest line", single, "abcdefghijklmnop qr",
         "abcdefghijkl\nmnop qr"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string lines;
        wrap_lines(lines, text, c.rules);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

}  // namespace
}  // namespace kavrin
