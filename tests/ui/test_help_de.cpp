// The German help screen's switch lines as the screen shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "support/screen.h"

namespace kavrin {
namespace {

// Each switch's description starts in the column of the others (behind "KAVRIN /s"
// and its tab), and no line is so wide that it runs into the next row: a line of 80
// characters moves the cursor there, and its line end leaves that row empty.
TEST(GermanHelp, TheSwitchesDescriptionsStandInOneColumnOnARowEach) {
    const Msg switches[] = {
        Msg::help_c,  Msg::help_s,   Msg::help_d0, Msg::help_d1, Msg::help_d2, Msg::help_a0,
        Msg::help_o,  Msg::help_u0,  Msg::help_m0, Msg::help_mn, Msg::help_me, Msg::help_ms,
        Msg::help_ma, Msg::help_mxa, Msg::help_l0, Msg::help_ln, Msg::help_la, Msg::help_help,
    };
    constexpr size_t kDescription = 29;  // column 30, counted from 0
    con::init(con::Renderer::grid_only);
    for (Msg id : switches) {
        con::clrscr();
        logtext(LogLevel::screen, txt(id));
        const std::string row = testutil::row(1);
        // The description follows the blanks behind the switch's last word.
        const size_t switch_end = row.find(' ', row.rfind('/', kDescription));
        EXPECT_EQ(row.find_first_not_of(' ', switch_end), kDescription) << row;
        const std::string text = txt(id);
        EXPECT_EQ(con::wherey(), 1 + std::count(text.begin(), text.end(), '\n')) << row;
    }
}

}  // namespace
}  // namespace kavrin
