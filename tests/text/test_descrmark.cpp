// Tests of the marks searched for in descriptions.
#include <gtest/gtest.h>

#include "text/descrmark.h"

namespace kavrin {
namespace {

TEST(DescrMark, HasDescription) {
    const std::string missing = "No description available";
    EXPECT_TRUE(has_description("", ""));
    EXPECT_TRUE(has_description("anything", ""));
    EXPECT_FALSE(has_description("", missing));
    EXPECT_FALSE(has_description("-- NO DESCRIPTION AVAILABLE --", missing));
    EXPECT_TRUE(has_description("A fine tool", missing));
    EXPECT_TRUE(has_description("available", missing));  // shorter than the text
    // The text's search is prepared once: another text, of the same length too, is
    // searched for itself.
    EXPECT_FALSE(has_description("[NONE]", "[none]"));
    EXPECT_TRUE(has_description("[NONE]", "[nope]"));
    EXPECT_FALSE(has_description("x [NOPE]", "[nope]"));
    EXPECT_FALSE(has_description("no description available", missing));
}

TEST(DescrMark, CutAtMark) {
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
        cut_at_mark(line, c.mark, 1024, c.from);
        EXPECT_EQ(line, c.result) << c.line << " / " << c.mark;
    }
}

TEST(DescrMark, CutAtTildeMarkShortensToBufferSizeFirst) {
    std::string line(1100, 'x');
    line.replace(1021, 4, "Note");
    cut_at_mark(line, "~", 1024, 0);
    EXPECT_EQ(line.size(), 1022u);
    line = std::string(1100, 'x');
    line.replace(1000, 4, "Note");
    cut_at_mark(line, "~note", 1024, 0);
    ASSERT_EQ(line.size(), 1023u);  // fits the 1024-byte buffer with its zero
    EXPECT_EQ(line.substr(999, 6), "x\nNote");
    // A mark that lay past the shortened end is not found.
    line = std::string(1100, 'x');
    line.replace(1030, 4, "Note");
    cut_at_mark(line, "~note", 1024, 0);
    EXPECT_EQ(line, std::string(1022, 'x'));
}

}  // namespace
}  // namespace kavrin
