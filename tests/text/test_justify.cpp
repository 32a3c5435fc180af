// Tests of line layout: justification and break characters.
#include <gtest/gtest.h>

#include "text/justify.h"

namespace kavrin {
namespace {

TEST(Justify, JustifyLine) {
    struct Case {
        const char* line;
        size_t width;
        const char* result;
    };
    // The added blanks are not spread evenly. "a b c" to 10 needs five more and gets gaps of five
    // and two; "a b c d" to 20 needs thirteen and gets gaps of six, six and four.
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
        // Only a line that has a blank and is shorter than the width must come out at the width.
        // "abcdef" at 10 and "abcdefghij" at 5 come back unchanged.
        if (std::string_view(c.line).find(' ') != std::string_view::npos &&
            std::string_view(c.line).size() < c.width) {
            EXPECT_EQ(line.size(), c.width);
        }
    }
    std::string wide = "a b";
    justify_line(wide, 1000);  // the work line holds 255 characters
    EXPECT_EQ(wide.size(), 255u);
}

TEST(Justify, BreakCharacters) {
    const std::string after = "/-:;,.!?&)]}=\\+*_";
    const std::string before = "\t\n\v\f\r ([{#";
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        // NUL is kept out of both sets because a break character is returned as itself and NUL
        // stands for no break.
        bool is_after = c != 0 && after.find(ch) != std::string::npos;
        bool is_before = c != 0 && before.find(ch) != std::string::npos;
        EXPECT_EQ(is_break_after(ch), is_after ? ch : '\0') << c;
        EXPECT_EQ(is_break_before(ch), is_before ? ch : '\0') << c;
    }
}

}  // namespace
}  // namespace kavrin
