// Tests of the line breaker: the plain form of the screen and the log, and the rules
// that file lines add (a continuation prefix, a line limit, single blanks only).
#include <gtest/gtest.h>

#include <string>

#include "text/linewrap.h"

namespace kavrin {
namespace {

TEST(LineWrap, PlainLinesWithIndent) {
    struct Case {
        const char* what;
        std::string text;
        std::string lines;
    };
    // With width 20 and indent 2, each following line starts with two blanks. The 25 x's give a
    // first line of 20 and a second of five behind the indent.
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
        // The buffer starts out holding text, so the result shows that it is replaced, not
        // appended to.
        std::string lines = "old contents";
        wrap_plain(lines, text, 20, 2);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(LineWrap, Rules) {
    // marked puts a prefix before each following line and keeps two lines. single breaks only at a
    // lone blank and lets a line run on to 12 characters. any is single with every blank a break.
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
    // Under single, the double blank in "abc  defgh ij" is no break, so the first line runs past
    // the width of 8 to ten characters. Under any, the same text breaks at each blank.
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

// Where a line ends when a line feed, a blank or a tab lies at the width, just before
// or just past it, and where a word longer than the line is cut.
TEST(LineWrap, BreaksAtAndAroundTheLineEnd) {
    WrapRules any;
    any.width = 8;
    any.indent = 2;
    any.prefix = "  ";
    WrapRules single = any;
    single.single_blanks_only = true;
    single.longest_line = 12;
    struct Case {
        const char* what;
        const WrapRules& rules;
        std::string text;
        std::string lines;
        // Only the last case sets a text column. With 4, the blank after "ab" is not taken as a
        // break, and the first line ends at the blank after "cd".
        size_t text_column = 0;
    };
    // A line feed one past the width still ends the line there, so "abcdefghi" keeps nine
    // characters. Following lines lose the two indent columns: the 21-letter word gives lines of
    // 8, 6, 6 and 1, and under single the 26 letters give 12, then 10 (12 less the indent), then
    // 4.
    const Case cases[] = {
        {"a line feed at the width", any, "abcdefgh\nij", "abcdefgh\n  ij"},
        {"a line feed just past a cut", any, "abcdefghi\nj", "abcdefghi\n  j"},
        {"a line feed ending a text one longer than the width", any, "abcdefgh\n", "abcdefgh"},
        {"a line feed ending a short text", any, "abc\n", "abc"},
        {"a line feed first", any, "\nabc", "abc"},
        {"an empty line", any, "ab\n\ncd", "ab\n  cd"},
        {"a blank just before the width", any, "abcdefg hij", "abcdefg\n  hij"},
        {"a blank at the width", any, "abcdefgh ij", "abcdefgh\n  ij"},
        {"a word over several lines", any, "abcdefghijklmnopqrstu",
         "abcdefgh\n  ijklmn\n  opqrst\n  u"},
        {"a tab", any, "abc\tdefgh ij", "abc\n  defgh\n  ij"},
        {"single blanks: a line feed at the width", single, "abcdefgh\nij", "abcdefgh\n  ij"},
        {"single blanks: a blank just before the width", single, "abcdefg hij", "abcdefg\n  hij"},
        {"single blanks: a blank at the width", single, "abcdefgh ij", "abcdefgh\n  ij"},
        {"single blanks: a tab is no break", single, "abc\tdefghij kl", "abc\tdefghij\n  kl"},
        {"single blanks: two blanks are no break", single, "abc  defghij kl", "abc  defghij\n  kl"},
        {"single blanks: cut at the longest line", single, "abcdefghijklmnopqrstuvwxyz",
         "abcdefghijkl\n  mnopqrstuv\n  wxyz"},
        {"single blanks: not before the text column", single, "ab cd efghij kl",
         "ab cd\n  efghij\n  kl", 4},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string lines = "old contents";
        wrap_lines(lines, text, c.rules, c.text_column);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// Lines appended behind what a buffer already holds are the lines the text gives on
// its own: the blanks trimmed and the 4095 characters counted are only the text's.
TEST(LineWrap, AppendedLinesAreTheLinesOfTheTextAlone) {
    WrapRules marked;
    marked.width = 10;
    marked.indent = 2;
    marked.prefix = " |";
    WrapRules single;
    single.width = 8;
    single.single_blanks_only = true;
    single.longest_line = 12;
    // The text is made longer than 6000 characters so that the 4095-character cut is reached.
    std::string many_words;
    while (many_words.size() < 6000) many_words += "word ";
    struct Case {
        const char* what;
        const WrapRules& rules;
        std::string text;
        size_t text_column = 0;
    };
    const Case cases[] = {
        {"one line", marked, "short"},
        {"blanks around the text", marked, "  padded  "},
        {"all blanks", marked, "    "},
        {"empty", marked, ""},
        {"several lines and a line feed", marked, "aaaa bbbb cccc\ndddd eeee ffff"},
        {"cut at 4095 characters", marked, many_words},
        {"the last line cut at 4095 characters", marked, "a " + std::string(5000, 'x')},
        {"single blanks from the text column", single, "ab cd efghij kl", 4},
        {"single blanks, a word run on", single, "abcdefghijklmnop qr"},
    };
    // The buffer starts out in one of three ways: empty, holding text that ends in blanks which
    // trimming the new text must leave alone, or holding 5000 characters and a line feed that must
    // not count toward the new text's 4095.
    const std::string helds[] = {"", "held  ", std::string(5000, 'h') + "\n"};
    for (const Case& c : cases) {
        std::string text = c.text;
        std::string alone;
        // alone is the reference: the same text wrapped into an empty buffer.
        wrap_lines(alone, text, c.rules, c.text_column);
        for (const std::string& held : helds) {
            // The text is copied afresh before each call, so every call starts from the same
            // input.
            text = c.text;
            std::string out = held;
            append_wrapped_lines(out, text, c.rules, c.text_column);
            EXPECT_EQ(out, held + alone) << c.what << " behind " << held.size() << " characters";
        }
    }
}

}  // namespace
}  // namespace kavrin
