// Tests of the help screen and the countdown.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "runtime/messages.h"
#include "support/screen.h"
#include "ui/help.h"

namespace kavrin {
namespace {

class Help : public ::testing::Test {
  protected:
    void SetUp() override { con::init(con::Renderer::grid_only); }

    // The screen row that begins with a text, or 0.
    int row_starting_with(const std::string& text) {
        for (int y = 1; y <= con::kRows; ++y) {
            if (testutil::row(y).rfind(text, 0) == 0) return y;
        }
        return 0;
    }
};

TEST_F(Help, CountdownEndsWithAKey) {
    con::push_key_for_test('x');
    EXPECT_EQ(countdown(60), 'x');
    EXPECT_FALSE(con::kbhit());  // the key is consumed
}

TEST_F(Help, CountdownWithoutATerminalTakesNoTime) {
    EXPECT_EQ(countdown(60), -1);
}

TEST_F(Help, ScreenShowsTheSwitchesInTheirColours) {
    show_help();
    const int usage = row_starting_with("        KAVRIN /lA   ");
    ASSERT_NE(usage, 0);
    EXPECT_EQ(con::get_cell(9, usage).attr, 0x1B);  // light cyan on blue
    const int label = row_starting_with("Bug reports and ideas:");
    ASSERT_NE(label, 0);
    EXPECT_EQ(con::get_cell(1, label).attr, 0x1E);  // yellow on blue
    EXPECT_EQ(row_starting_with("  to the sysop of that board."), label + 1);
    EXPECT_EQ(con::get_cell(3, label + 1).attr, 0x1C);  // light red on blue
    // The pause prompt is overwritten by the description line.
    EXPECT_NE(row_starting_with("\"The Quessamire\" file announcement"), 0);
    EXPECT_EQ(row_starting_with("-- MORE --"), 0);
}

TEST_F(Help, TextTableTakesColourPairsInTurn) {
    const char* const table[] = {kColourSwitch, "one", kColourSwitch, "two", nullptr};
    const ColourPair pairs[] = {{14, 1}, {12, 4}};
    con::window(1, 1, 80, 25);
    con::clrscr();
    print_text_table(table, 5, pairs, 2);
    const int one = row_starting_with("one");
    ASSERT_NE(one, 0);
    EXPECT_EQ(con::get_cell(1, one).attr, 0x1E);
    EXPECT_EQ(con::get_cell(1, one + 1).attr, 0x4C);
}

}  // namespace
}  // namespace kavrin
