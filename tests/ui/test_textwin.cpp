// Text windows and progress bars on the console grid: frames, shadows, titles, the
// bar and its percentage, printing, and the screen put back on close; and the same
// windows drawn on a real terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosmem.h"
#include "runtime/memory.h"
#include "support/screen.h"
#include "support/testutil.h"
#include "support/tmux.h"
#include "ui/screenprogress.h"
#include "ui/textwin.h"

using namespace kavrin;

namespace {

using testutil::row;
using testutil::row_part;

std::string repeat(uint8_t ch, int n) {
    return std::string(size_t(n), char(ch));
}

using testutil::same;
using testutil::Screen;
using testutil::snapshot;

class TextWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::arena_init(2'500'000);
        con::init(con::Renderer::grid_only);
        // A busy background whose cells tell whether they were darkened or put back:
        // blinking yellow on magenta darkens to blinking brown on black (0xDE & 0x87).
        for (int y = 1; y <= con::kRows; ++y) {
            for (int x = 1; x <= con::kColumns; ++x) {
                con::put_cell(x, y, uint8_t('a' + (x + y) % 26), 0xDE);
            }
        }
        background_ = snapshot();
        free_before_ = mem_largest_far();
    }
    void TearDown() override { EXPECT_EQ(mem_largest_far(), free_before_) << "buffers leaked"; }

    Screen background_;
    uint32_t free_before_ = 0;
};

TEST_F(TextWindowTest, OpenDrawsFrameAndShadowAndCloseRestoresTheScreen) {
    TextWindow w;
    w.set_colors(15, 1, 14);
    ASSERT_EQ(w.open(10, 5, 20, 6, 0), 0);
    EXPECT_TRUE(w.is_open());

    // Frame: columns 10..31, rows 5..10, yellow on blue.
    EXPECT_EQ(row_part(5, 10, 31), "\xC9" + repeat(205, 20) + "\xBB");
    for (int y = 6; y <= 9; ++y) EXPECT_EQ(row_part(y, 10, 31), "\xBA" + repeat(' ', 20) + "\xBA");
    EXPECT_EQ(row_part(10, 10, 31), "\xC8" + repeat(205, 20) + "\xBC");
    EXPECT_EQ(con::get_cell(10, 5).attr, 0x1E);
    EXPECT_EQ(con::get_cell(20, 7).attr, 0x1E);
    EXPECT_EQ(con::get_cell(31, 10).attr, 0x1E);

    // Shadow: row 11 from column 11 to 32 and column 32 from row 6 to 11 keep their
    // characters and lose their background.
    for (int x = 11; x <= 32; ++x) {
        con::Cell c = con::get_cell(x, 11);
        EXPECT_EQ(c.ch, 'a' + (x + 11) % 26) << x;
        EXPECT_EQ(c.attr, 0x86) << x;
    }
    for (int y = 6; y <= 11; ++y) EXPECT_EQ(con::get_cell(32, y).attr, 0x86) << y;
    // Beside the shadow nothing changes.
    EXPECT_EQ(con::get_cell(10, 11).attr, 0xDE);
    EXPECT_EQ(con::get_cell(32, 5).attr, 0xDE);
    EXPECT_EQ(con::get_cell(33, 8).attr, 0xDE);
    EXPECT_EQ(con::get_cell(20, 12).attr, 0xDE);

    w.close();
    EXPECT_FALSE(w.is_open());
    EXPECT_TRUE(same(snapshot(), background_));
    EXPECT_EQ(w.cursor_x(), 80);
    EXPECT_EQ(w.cursor_y(), 25);
    w.close();  // closing twice does nothing
    EXPECT_TRUE(same(snapshot(), background_));
}

TEST_F(TextWindowTest, ShadowsAreLeftOutAtTheScreenEdges) {
    struct Case {
        int x, y, w, h;
        bool bottom, right;
    } cases[] = {
        {10, 19, 20, 5, true, true},   // y + h = 24
        {10, 20, 20, 5, false, true},  // y + h = 25: no row below
        {55, 5, 22, 6, true, true},    // x + w + 2 = 79
        {56, 5, 22, 6, true, false},   // x + w + 2 = 80: no column beside
        {56, 20, 22, 5, false, false},
    };
    for (const Case& c : cases) {
        TextWindow w;
        ASSERT_EQ(w.open(c.x, c.y, c.w, c.h, 0), 0);
        int below = c.y + c.h, beside = c.x + c.w + 2;
        if (below <= 25) {
            EXPECT_EQ(con::get_cell(c.x + 2, below).attr, c.bottom ? 0x86 : 0xDE)
                << c.x << "," << c.y;
        }
        EXPECT_EQ(con::get_cell(beside, c.y + 2).attr, c.right ? 0x86 : 0xDE) << c.x << "," << c.y;
        w.close();
        EXPECT_TRUE(same(snapshot(), background_)) << c.x << "," << c.y;
    }
}

TEST_F(TextWindowTest, PlacementIsClampedAndDrawingStaysOnTheScreen) {
    struct Case {
        int x, y, w, h;
        int left, top;
    } cases[] = {
        {-3, -2, 20, 6, 0, 0},    // frame column and row 0 are off the screen
        {70, 5, 20, 6, 59, 5},    // x + w - 1 = 89 > 80: right frame at column 80
        {61, 5, 20, 6, 61, 5},    // x + w - 1 = 80 is kept: the right frame is off the screen
        {10, 22, 20, 6, 10, 18},  // y + h - 1 = 27 > 25
        {1, 1, 78, 25, 1, 1},     // the whole screen
    };
    for (const Case& c : cases) {
        TextWindow w;
        ASSERT_EQ(w.open(c.x, c.y, c.w, c.h, 1), 0);
        EXPECT_EQ(w.left(), c.left) << c.x << "," << c.y;
        EXPECT_EQ(w.top(), c.top) << c.x << "," << c.y;
        w.title("A title wider than any of these windows, cut to fit the frame line");
        w.print("%s", std::string(300, 'x').c_str());
        w.close();
        EXPECT_TRUE(same(snapshot(), background_)) << c.x << "," << c.y;
    }
    // The right frame lands on column 80 for the moved window.
    TextWindow w;
    ASSERT_EQ(w.open(70, 5, 20, 6, 0), 0);
    EXPECT_EQ(con::get_cell(80, 5).ch, 187);
    EXPECT_EQ(con::get_cell(59, 5).ch, 201);
    w.close();
}

TEST_F(TextWindowTest, TitleIsCentredAndCut) {
    TextWindow w;
    w.set_colors(0, 7, 9);
    ASSERT_EQ(w.open(18, 8, 58, 12, 0), 0);
    w.set_title_colors(15, 7);
    w.title("Totals:");
    EXPECT_EQ(row_part(8, 18, 77), "\xC9" + repeat(205, 25) + "Totals:" + repeat(205, 26) + "\xBB");
    EXPECT_EQ(con::get_cell(44, 8).attr, 0x7F);  // x + 26
    EXPECT_EQ(con::get_cell(43, 8).attr, 0x79);

    // A shorter title puts the frame back where the longer one was.
    w.title("%s %d", "Area", 7);
    EXPECT_EQ(row_part(8, 18, 77), "\xC9" + repeat(205, 26) + "Area 7" + repeat(205, 26) + "\xBB");
    w.close();

    // Cut to w - 2 characters, one frame character after the corner on each side.
    TextWindow narrow;
    ASSERT_EQ(narrow.open(5, 3, 10, 4, 0), 0);
    EXPECT_EQ(con::get_cell(5, 3).attr, 0x1E);
    narrow.title("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(row_part(3, 5, 16),
              "\xC9\xCD"
              "ABCDEFGH"
              "\xCD\xBB");
    // By default the title takes the frame colour on the background.
    EXPECT_EQ(con::get_cell(7, 3).attr, 0x1E);
    narrow.close();
    EXPECT_TRUE(same(snapshot(), background_));
}

TEST_F(TextWindowTest, PrintCutsOrWrapsAndKeepsTheConsoleState) {
    con::window(1, 21, 80, 25);
    con::textattr(0x0F);
    con::gotoxy(3, 2);
    con::TextState outside = con::save_state();

    struct Case {
        int wrap;
        const char* row1;
        const char* row2;
        int cursor_x, cursor_y;
    } cases[] = {
        // Without wrapping the text is cut at the inner width; a full row moves the
        // cursor to the next row.
        {0, "Filereques", "          ", 1, 2},
        {1, "Filereques", "ts: 50%d  ", 9, 2},
    };
    for (const Case& c : cases) {
        TextWindow w;
        w.set_colors(14, 4, 15);
        ASSERT_EQ(w.open(5, 3, 10, 5, c.wrap), 0);
        w.print("Filerequests: %s", "50%d");
        EXPECT_EQ(row_part(4, 6, 15), c.row1) << c.wrap;
        EXPECT_EQ(row_part(5, 6, 15), c.row2) << c.wrap;
        EXPECT_EQ(con::get_cell(6, 4).attr, 0x4E);
        EXPECT_EQ(w.cursor_x(), c.cursor_x) << c.wrap;
        EXPECT_EQ(w.cursor_y(), c.cursor_y) << c.wrap;
        // The frame stays whole.
        EXPECT_EQ(con::get_cell(16, 4).ch, 186);

        con::TextState now = con::save_state();
        EXPECT_EQ(now.left, outside.left);
        EXPECT_EQ(now.top, outside.top);
        EXPECT_EQ(now.right, outside.right);
        EXPECT_EQ(now.bottom, outside.bottom);
        EXPECT_EQ(now.attr, outside.attr);
        EXPECT_EQ(now.cursor_x, outside.cursor_x);
        EXPECT_EQ(now.cursor_y, outside.cursor_y);
        w.close();
    }

    // The cursor continues where the last print left it, and set_cursor moves it.
    TextWindow w;
    ASSERT_EQ(w.open(5, 3, 10, 5, 0), 0);
    w.print("ab");
    w.print("cd\n\r");
    w.print("ef");
    w.set_cursor(5, 3);
    w.print("gh");
    EXPECT_EQ(row_part(4, 6, 15), "abcd      ");
    EXPECT_EQ(row_part(5, 6, 15), "ef        ");
    EXPECT_EQ(row_part(6, 6, 15), "    gh    ");
    w.close();
    EXPECT_TRUE(same(snapshot(), background_));
}

// A text ended by a carriage return is overwritten whole by the next print, as the
// installer's report of a directory it could not make is by "Skipped".
TEST_F(TextWindowTest, TheNextPrintOverwritesATextEndedByACarriageReturnWhole) {
    TextWindow w;
    ASSERT_EQ(w.open(5, 3, 20, 5, 1), 0);
    w.print("Unable to create!\r");
    w.print("Skipped\n\r");
    w.print("more");
    EXPECT_EQ(row_part(4, 6, 25), "Skipped             ");
    EXPECT_EQ(row_part(5, 6, 25), "more                ");
    w.close();
}

TEST_F(TextWindowTest, MessageBoxIsCentredAroundTheText) {
    TextWindow w;
    ASSERT_EQ(w.message_box(10, 3, "Hello %s", "World"), 0);
    // Width 13, at column 39 - 6 = 33.
    EXPECT_EQ(w.left(), 33);
    EXPECT_EQ(w.width(), 13);
    EXPECT_EQ(row_part(11, 33, 47), "\xBA Hello World \xBA");
    w.close();

    std::string long_text(100, 'm');
    ASSERT_EQ(w.message_box(5, 3, "%s", long_text.c_str()), 0);
    EXPECT_EQ(w.width(), 75);
    EXPECT_EQ(w.left(), 2);
    EXPECT_EQ(row_part(6, 2, 78), "\xBA " + std::string(73, 'm') + " \xBA");
    w.close();
    EXPECT_TRUE(same(snapshot(), background_));
}

TEST_F(TextWindowTest, OverlappingWindowsAndReopening) {
    TextWindow first, second;
    ASSERT_EQ(first.open(10, 5, 30, 10, 0), 0);
    first.print("first window");
    Screen with_first = snapshot();
    ASSERT_EQ(second.open(20, 8, 30, 10, 0), 0);
    second.close();
    EXPECT_TRUE(same(snapshot(), with_first));
    first.close();
    EXPECT_TRUE(same(snapshot(), background_));

    // A closed window opens again with new buffers, elsewhere.
    ASSERT_EQ(first.open(40, 15, 20, 6, 0), 0);
    EXPECT_EQ(first.cursor_x(), 1);
    EXPECT_EQ(first.cursor_y(), 1);
    first.print("again");
    EXPECT_EQ(row_part(16, 41, 45), "again");
    // Opening an open window closes it first: the screen under it comes back.
    ASSERT_EQ(first.open(5, 2, 10, 4, 0), 0);
    EXPECT_EQ(con::get_cell(41, 16).ch, 'a' + (41 + 16) % 26);
    first.close();
    EXPECT_TRUE(same(snapshot(), background_));
}

TEST_F(TextWindowTest, AWindowDestroyedWhileOpenGivesItsBuffersBack) {
    {
        rallye bar;
        ASSERT_EQ(bar.open(15, 3, 14, 2, 2, 52), 0);
        EXPECT_LT(mem_largest_far(), free_before_);
    }
    // The fixture's end checks that nothing stayed allocated.
}

TEST_F(TextWindowTest, OpenFailsWithoutMemoryAndDrawsNothing) {
    // Room for the save area but not for the print buffer as well.
    std::vector<void*> hogs;
    for (uint32_t largest = mem_largest_far(); largest > 1000; largest = mem_largest_far()) {
        void* block = mem_alloc_far(std::min<uint32_t>(largest - 1000, 1'000'000));
        ASSERT_NE(block, nullptr);
        hogs.push_back(block);
    }
    ASSERT_GT(mem_largest_far(), 700u);
    TextWindow w;
    EXPECT_EQ(w.open(10, 5, 20, 6, 0), -1);
    EXPECT_FALSE(w.is_open());
    rallye bar;
    EXPECT_EQ(bar.open(15, 3, 14, 2, 2, 52), 1);
    EXPECT_TRUE(same(snapshot(), background_));
    // Printing into or closing a window that did not open does nothing.
    w.print("nothing");
    w.title("nothing");
    bar.set(50);
    w.close();
    bar.close();
    EXPECT_TRUE(same(snapshot(), background_));
    for (void* block : hogs) mem_free_far(block);
    // A size that makes no window is refused the same way.
    EXPECT_EQ(w.open(10, 5, -4, 6, 0), -1);
}

// ---------------------------------------------------------------- progress bars

TEST_F(TextWindowTest, RallyeDrawsTheEmptyBarAndItsShadow) {
    struct Case {
        int text, background;
        uint8_t bar, label, shadow;
    } cases[] = {
        // Bar: text colour on 7 - (text mod 8); shadow: 15 - text on the background.
        {15, 3, 0x0F, 0x3F, 0x30},
        {2, 1, 0x52, 0x12, 0x1D},
        {10, 4, 0x5A, 0x4A, 0x45},
    };
    for (const Case& c : cases) {
        rallye bar;
        ASSERT_EQ(bar.open(c.text, c.background, 14, 2, 2, 52), 0);
        EXPECT_EQ(bar.height(), 5);
        EXPECT_EQ(row_part(4, 3, 55), " " + repeat(178, 50) + "\xDC\xBA");
        EXPECT_EQ(con::get_cell(4, 4).attr, c.bar) << c.text;
        EXPECT_EQ(con::get_cell(53, 4).attr, c.bar) << c.text;
        EXPECT_EQ(row_part(5, 4, 55), " " + repeat(223, 50) + "\xBA");
        EXPECT_EQ(con::get_cell(5, 5).attr, c.shadow) << c.text;
        EXPECT_EQ(con::get_cell(54, 4).attr, c.shadow) << c.text;
        EXPECT_EQ(row_part(6, 2, 55), "\xC8" + repeat(205, 45) + "  0%" + repeat(205, 3) + "\xBC");
        EXPECT_EQ(con::get_cell(50, 6).attr, c.label) << c.text;
        bar.close();
        EXPECT_TRUE(same(snapshot(), background_));
    }
}

TEST_F(TextWindowTest, RallyeSetAndAddStopAtTheEnds) {
    rallye bar;
    ASSERT_EQ(bar.open(15, 3, 14, 2, 2, 52), 0);
    struct Step {
        bool add;
        int value;
        int percent;
        int filled;
        const char* label;
    } steps[] = {
        {false, 50, 50, 25, " 50%"},   {false, 1, 1, 0, "  1%"},    {true, 1, 2, 1, "  2%"},
        {true, 97, 99, 49, " 99%"},    {true, 60, 100, 50, "100%"}, {false, 3, 3, 1, "  3%"},
        {false, 250, 100, 50, "100%"}, {false, -5, 0, 0, "  0%"},
    };
    for (const Step& s : steps) {
        if (s.add) {
            bar.add(s.value);
        } else {
            bar.set(s.value);
        }
        EXPECT_EQ(bar.percent(), s.percent) << s.value;
        EXPECT_EQ(row_part(4, 4, 53), repeat(219, s.filled) + repeat(178, 50 - s.filled))
            << s.value;
        EXPECT_EQ(row_part(6, 48, 51), s.label) << s.value;
    }
    bar.set(40);
    bar.close();
    EXPECT_EQ(bar.percent(), 0);
    EXPECT_TRUE(same(snapshot(), background_));
    ASSERT_EQ(bar.open(15, 3, 14, 2, 2, 52), 0);
    EXPECT_EQ(row_part(6, 48, 51), "  0%");
    bar.close();
}

TEST(RunWideWindows, StartClosedWithTheirInitialColours) {
    const ScreenProgress progress;
    for (const TextWindow* w :
         {static_cast<const TextWindow*>(&progress.list_bar()),
          static_cast<const TextWindow*>(&progress.area_bar()),
          static_cast<const TextWindow*>(&progress.reading_bar()), &progress.figures()}) {
        EXPECT_FALSE(w->is_open());
        EXPECT_EQ(w->left(), 1);
        EXPECT_EQ(w->width(), 0);
        EXPECT_EQ(w->field_colour(), 15);
        EXPECT_EQ(w->field_colour_edited(), 8);
        EXPECT_EQ(w->field_background(), 3);
    }
    EXPECT_EQ(progress.list_bar().percent(), 0);
}

// ---------------------------------------------------------------- on a terminal

// Run inside tmux by the test below: a statistics window and a progress bar over a
// background text, closed on the first key.
TEST(TextWindowTerminalChild, ShowAndClose) {
    const char* dir = std::getenv("KAVRIN_TMUX_CHILD");
    if (dir == nullptr) GTEST_SKIP() << "runs inside tmux only";
    dos::arena_init(2'500'000);
    con::init(con::Renderer::terminal);
    for (int y = 1; y <= 25; ++y) {
        con::gotoxy(1, y);
        con::cputs("background row");
    }
    TextWindow panel;
    panel.set_colors(0, 7, 9);
    rallye bar;
    bool opened = panel.open(18, 8, 58, 12, 0) == 0 && bar.open(15, 3, 14, 2, 2, 52) == 0;
    panel.set_title_colors(15, 7);
    panel.title("Totals:");
    panel.print("Filerequests: %s", "free");
    bar.title("Area no 1");
    bar.set(50);
    std::ofstream(std::string(dir) + "/ready") << (opened ? "ready\n" : "failed\n");
    testutil::wait_for(testutil::kPatience, [] { return con::kbhit(); });
    con::getch();
    bar.close();
    panel.close();
    std::ofstream(std::string(dir) + "/closed") << "closed\n";
    testutil::wait_for(testutil::kPatience, [] { return con::kbhit(); });
    con::shutdown();
    std::ofstream(std::string(dir) + "/done") << "done\n";
}

std::string times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

TEST(TextWindowTerminal, WindowsShowAndTheScreenComesBackInTmux) {
    testutil::TmuxSession tmux("kavrin-textwin");
    if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
    const std::string exe = testutil::self_exe();
    ASSERT_FALSE(exe.empty());

    testutil::RunResult started = tmux.start(exe, "TextWindowTerminalChild.*");
    ASSERT_EQ(started.exit_code, 0) << started.output;

    bool ready = testutil::wait_for_file(tmux.dir() / "ready");
    std::string shown = ready ? tmux.capture_until(" 50%", true) : "";
    tmux.send_keys({"c"});
    bool closed = testutil::wait_for_file(tmux.dir() / "closed");
    std::string after = closed ? tmux.capture_until("\u2550", false) : "";
    tmux.send_keys({"q"});
    bool done = testutil::wait_for_file(tmux.dir() / "done");
    tmux.kill();

    ASSERT_TRUE(ready) << "the program in tmux did not start";
    EXPECT_EQ(testutil::read_file(tmux.dir() / "ready"), "ready\n");
    // The bar's window, its bar half full, the statistics window with its title.
    EXPECT_NE(shown.find("\u2554" + times("\u2550", 21) + "Area no 1"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" " + times("\u2588", 25) + times("\u2593", 25) + "\u2584"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(" 50%"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Totals:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\u2551Filerequests: free"), std::string::npos) << shown;
    ASSERT_TRUE(closed);
    // Every row shows the background text again and nothing of the windows.
    std::string expected;
    for (int y = 1; y <= 25; ++y) expected += "background row\n";
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(done);
}

}  // namespace
