// The text console: the grid under windows, colours and control characters, the
// plain renderer's message lines, the terminal renderer's output and keyboard.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/speaker.h"
#include "support/screen.h"
#include "support/testutil.h"
#include "support/tmux.h"

namespace {

using testutil::row;
using testutil::row_part;

// What `action` writes to stdout.
std::string capture_stdout(const std::function<void()>& action) {
    std::fflush(stdout);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "pipe failed";
    int saved = dup(1);
    dup2(pipe_fds[1], 1);
    close(pipe_fds[1]);
    action();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    return out;
}

class ConsoleGrid : public ::testing::Test {
  protected:
    void SetUp() override { con::init(con::Renderer::grid_only); }
    void TearDown() override { con::init(con::Renderer::grid_only); }

    static void fill_screen(uint8_t ch) {
        for (int y = 1; y <= con::kRows; ++y) {
            for (int x = 1; x <= con::kColumns; ++x) con::put_cell(x, y, ch, 0x07);
        }
    }
};

TEST_F(ConsoleGrid, StartsBlankWhiteOnBlackWithWholeScreenWindow) {
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_EQ(con::get_cell(80, 25).attr, 0x07);
    con::TextState s = con::save_state();
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.bottom, 25);
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 1);
}

TEST_F(ConsoleGrid, TextWrapsAtTheWindowsRightEdge) {
    con::window(11, 5, 20, 8);
    con::cputs("abcdefghijKL");
    EXPECT_EQ(row_part(5, 10, 21), " abcdefghij ");
    EXPECT_EQ(row_part(6, 10, 21), " KL         ");
    EXPECT_EQ(con::wherex(), 3);
    EXPECT_EQ(con::wherey(), 2);
    // A row of exactly the window's width moves the cursor to the next row.
    con::gotoxy(1, 3);
    con::cputs("0123456789");
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 4);
}

TEST_F(ConsoleGrid, CarriageReturnLineFeedAndBackspace) {
    con::window(5, 2, 40, 10);
    con::cputs("abc\bX");  // BS: one column back, the next character overwrites
    EXPECT_EQ(row_part(2, 5, 8), "abX ");
    con::cputs("\rZ");  // CR: the window's left column, before text to be overwritten
    EXPECT_EQ(row_part(2, 5, 8), "Z   ");
    con::cputs("\nQ");  // LF: the next row, the column stays
    EXPECT_EQ(row_part(3, 5, 8), " Q  ");
    con::cputs("\r\b\b");  // never past the window's left edge
    EXPECT_EQ(con::wherex(), 1);
    con::cputs("\a");  // the bell is no cell
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(row_part(3, 5, 8), " Q  ");
}

// Text behind a carriage return is to be overwritten: the first character written in
// its place takes the rest of the row with it, up to the window's right edge, so that
// a shorter line leaves nothing of a longer one. A text that backs up redraws in place
// (a spinner in the text) and leaves the row; a cursor moved away leaves it too.
TEST_F(ConsoleGrid, TextBehindACarriageReturnIsOverwrittenWhole) {
    fill_screen('#');
    con::window(1, 1, 40, 5);
    con::textattr(0x1E);
    con::clrscr();
    con::cputs("Processing old files list.\r");
    con::cputs("Performing dupe check.\r\n");
    EXPECT_EQ(row_part(1, 1, 41), "Performing dupe check." + std::string(18, ' ') + "#");
    EXPECT_EQ(con::get_cell(30, 1).attr, 0x1E);

    con::cputs("  Please wait or press ESC...\r");
    con::cputs("\\\b");  // a spinner in the first blank
    EXPECT_EQ(row_part(2, 1, 30), "\\ Please wait or press ESC... ");
    con::cputs("Done\r\n");
    EXPECT_EQ(row_part(2, 1, 30), "Done" + std::string(26, ' '));

    con::cputs("abcdef\r");
    con::gotoxy(3, 3);
    con::cputs("X");
    EXPECT_EQ(row_part(3, 1, 7), "abXdef ");

    // The state saved and restored around another window's drawing keeps it.
    con::gotoxy(1, 4);
    con::cputs("a longer progress text\r");
    const con::TextState saved = con::save_state();
    con::window(50, 10, 60, 12);
    con::cputs("elsewhere");
    con::restore_state(saved);
    con::cputs("short\r\n");
    EXPECT_EQ(row_part(4, 1, 23), "short" + std::string(18, ' '));
    EXPECT_EQ(row_part(10, 50, 58), "elsewhere");
}

TEST_F(ConsoleGrid, ScrollingMovesOnlyTheWindowsInside) {
    fill_screen('#');
    con::window(5, 3, 10, 5);
    con::textattr(0x1E);
    con::clrscr();
    con::cputs("1\r\n2\r\n3\r\n4");
    EXPECT_EQ(row_part(3, 4, 11), "#2     #");
    EXPECT_EQ(row_part(4, 4, 11), "#3     #");
    EXPECT_EQ(row_part(5, 4, 11), "#4     #");
    EXPECT_EQ(row(2), std::string(80, '#'));
    EXPECT_EQ(row(6), std::string(80, '#'));
    EXPECT_EQ(con::get_cell(10, 5).attr, 0x1E);  // the new row is in the current colours
    EXPECT_EQ(con::get_cell(11, 5).attr, 0x07);
    EXPECT_EQ(con::wherey(), 3);

    // Writing the last cell of the window scrolls at once.
    con::window(1, 21, 80, 25);
    con::gotoxy(80, 5);
    con::cputs("E");
    EXPECT_EQ(row(24).back(), 'E');
    EXPECT_EQ(row(25), std::string(80, ' '));
    EXPECT_EQ(row(20), std::string(80, '#'));
}

TEST_F(ConsoleGrid, ClrscrClearsTheWindowInTheCurrentAttribute) {
    fill_screen('#');
    con::window(3, 2, 6, 3);
    con::textbackground(1);
    con::textcolor(14);
    con::gotoxy(2, 2);
    con::clrscr();
    EXPECT_EQ(row_part(1, 2, 7), "######");
    EXPECT_EQ(row_part(2, 2, 7), "#    #");
    EXPECT_EQ(row_part(3, 2, 7), "#    #");
    EXPECT_EQ(row_part(4, 2, 7), "######");
    EXPECT_EQ(con::get_cell(3, 2).attr, 0x1E);
    EXPECT_EQ(con::get_cell(2, 2).attr, 0x07);
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 1);
}

TEST_F(ConsoleGrid, GotoxyIsRelativeToTheWindowAndIgnoresPlacesOutside) {
    con::window(10, 10, 19, 14);
    con::gotoxy(3, 2);
    EXPECT_EQ(con::save_state().cursor_x, 12);
    EXPECT_EQ(con::save_state().cursor_y, 11);
    con::gotoxy(11, 1);
    con::gotoxy(1, 6);
    con::gotoxy(0, 1);
    EXPECT_EQ(con::wherex(), 3);
    EXPECT_EQ(con::wherey(), 2);
    con::window(20, 5, 10, 6);  // invalid: ignored
    EXPECT_EQ(con::save_state().left, 10);
}

// Only 128 makes a colour blink; the bits from 16 to 64 are no colour at all (112, the
// field editor's selected text colour, is black and steady).
TEST_F(ConsoleGrid, TextcolorKeepsBackgroundAndTextbackgroundKeepsForeground) {
    struct Step {
        bool background;
        int colour;
        uint8_t attr;
    };
    const Step steps[] = {
        {true, 1, 0x17},         {false, 14, 0x1E},
        {false, 14 + 128, 0x9E}, {true, 4, 0xCE},
        {false, 2, 0x42},        {false, 16 + 3, 0x43},
        {false, 112, 0x40},      {false, 128 + 64 + 3, 0xC3},
        {true, 9, 0x93},  // backgrounds are 0-7
    };
    for (const Step& s : steps) {
        if (s.background) {
            con::textbackground(s.colour);
        } else {
            con::textcolor(s.colour);
        }
        EXPECT_EQ(con::text_attribute(), s.attr) << (s.background ? "bg " : "fg ") << s.colour;
    }
    con::cputs("x");
    EXPECT_EQ(con::get_cell(1, 1).attr, 0x93);
    EXPECT_EQ(con::attribute_of(112, 3), 0x30);
    EXPECT_EQ(con::attribute_of(142, 4), 0xCE);
}

TEST_F(ConsoleGrid, GettextPuttextRoundTrip) {
    con::put_cell(5, 5, 'A', 0x1F);
    con::put_cell(7, 6, 0xC9, 0x4E);
    uint8_t saved[3 * 2 * 2];
    con::gettext(5, 5, 7, 6, saved);
    EXPECT_EQ(saved[0], 'A');
    EXPECT_EQ(saved[1], 0x1F);
    EXPECT_EQ(saved[10], 0xC9);  // row 2, column 3
    EXPECT_EQ(saved[11], 0x4E);

    con::window(1, 1, 80, 25);
    con::clrscr();
    con::puttext(30, 10, 32, 11, saved);
    EXPECT_EQ(row_part(10, 30, 32), "A  ");
    EXPECT_EQ(row_part(11, 30, 32), "  \xC9");
    EXPECT_EQ(con::get_cell(32, 11).attr, 0x4E);

    // Rectangles off the screen or upside down are ignored.
    uint8_t untouched[4] = {1, 2, 3, 4};
    con::gettext(80, 1, 81, 1, untouched);
    con::gettext(5, 5, 4, 5, untouched);
    EXPECT_EQ(untouched[0], 1);
    con::puttext(0, 1, 1, 1, untouched);
    EXPECT_EQ(con::get_cell(1, 1).ch, ' ');
}

TEST_F(ConsoleGrid, SaveAndRestoreState) {
    con::window(10, 10, 20, 12);
    con::textattr(0x4F);
    con::gotoxy(3, 2);
    con::TextState s = con::save_state();
    con::window(1, 1, 80, 25);
    con::textattr(0x07);
    con::restore_state(s);
    EXPECT_EQ(con::text_attribute(), 0x4F);
    EXPECT_EQ(con::wherex(), 3);
    EXPECT_EQ(con::wherey(), 2);
    EXPECT_EQ(con::save_state().right, 20);
}

TEST_F(ConsoleGrid, KeysOnlyFromTheTestQueueWithoutATerminal) {
    EXPECT_FALSE(con::kbhit());
    EXPECT_EQ(con::getch(), -1);
    con::push_key_for_test(0);
    con::push_key_for_test(72);
    EXPECT_TRUE(con::kbhit());
    EXPECT_EQ(con::getch(), 0);
    EXPECT_EQ(con::getch(), 72);
    EXPECT_FALSE(con::kbhit());
}

TEST_F(ConsoleGrid, GridOnlyWritesNothing) {
    std::string out = capture_stdout([] {
        con::cputs("abc\r\n\a");
        con::put_cell(1, 1, 'x', 0x07);
        con::flush();
    });
    EXPECT_EQ(out, "");
}

TEST(Cp437, ToUtf8) {
    EXPECT_EQ(con::cp437_to_utf8("\xC9"), "\u2554");
    EXPECT_EQ(con::cp437_to_utf8("\x84"), "\u00E4");
    EXPECT_EQ(con::cp437_to_utf8("\xE1"), "\u00DF");
    EXPECT_EQ(con::cp437_to_utf8("\xFE"), "\u25A0");
    EXPECT_EQ(con::cp437_to_utf8("\x1B"), "\u2190");  // a glyph, never a terminal control
    EXPECT_EQ(con::cp437_to_utf8(std::string_view("a\0b", 3)), "a b");
    EXPECT_EQ(con::cp437_to_utf8("Abc ~"), "Abc ~");
}

TEST(PlainRenderer, PrintsCompletedLinesOnly) {
    std::string long_line(100, 'x');
    std::string out = capture_stdout([&] {
        con::init(con::Renderer::plain);
        con::cputs("abc\r\n");
        con::cputs("Closing down...\t\r");  // overwritten next: never printed
        con::cputs("Next\r\n");
        con::cputs(long_line + "\r\n");
        con::cputs("\xC9\x84\r\n");
        con::cputs("one\ntwo\r\n");
        // Texts that back up redraw in place: left out, the lines around them whole.
        con::cputs("count  3\b\b\b  2\b\b\b  0\b\b\b\r");
        con::cputs("abc\b\bZ\r\n");
        con::cputs("Writing.  (part 001/003) \r\n");
        con::cputs("\b\b\b\b\b\b\b\b002/003) \b");
        con::cputs("\xFE Can't write\r\n");
        con::cputs("Writing part 001/002  \r\n");
        con::cputs("\b\b\b\b\b\b\b\b002/002  \b");
        con::cputs("\r\n");  // closes the counter's line on the screen
        con::cputs("Done\r\n");
        // A text window's output stays in the grid.
        con::window(5, 5, 40, 10);
        con::cputs("inside\r\n");
        con::window(1, 21, 80, 25);
        con::cputs("Creating messages...\t\t\r");
        con::shutdown();
    });
    EXPECT_EQ(out, "abc\nNext\n" + long_line +
                       "\n\u2554\u00E4\none\ntwo\nWriting.  (part 001/003) \n\u25A0 Can't write\n"
                       "Writing part 001/002  \nDone\n");
    con::init(con::Renderer::grid_only);
}

TEST(TerminalRenderer, DrawsChangedCellsWithAnsiSequences) {
    std::string first, second, end;
    first = capture_stdout([] {
        con::init(con::Renderer::terminal);
        con::textattr(0x1E);
        con::cputs("\xC9");
        con::textcolor(112);
        con::cputs("s");
        con::textcolor(142);
        con::cputs("b");
        con::flush();
    });
    second = capture_stdout([] {
        con::cputs("x\a");
        con::flush();
    });
    end = capture_stdout([] {
        con::shutdown();
        con::shutdown();  // twice is harmless
    });
    con::init(con::Renderer::grid_only);

    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(first.find("\x1b[0;93;44m\u2554"), std::string::npos);  // yellow on blue
    EXPECT_NE(first.find("\x1b[0;30;44ms"), std::string::npos) << "112: black, steady";
    EXPECT_NE(first.find("\x1b[0;93;44;5mb"), std::string::npos) << "142: yellow, blinking";
    EXPECT_EQ(second.find("\u2554"), std::string::npos) << "only changed cells are drawn";
    EXPECT_NE(second.find("x"), std::string::npos);
    EXPECT_NE(second.find("\a"), std::string::npos);
    EXPECT_LT(second.size(), 40u);
    EXPECT_EQ(end, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H\r\n");
}

// Changes faster than the screen refreshes are drawn as at most one frame per refresh;
// what is pending is drawn before a key wait and when the console shuts down.
TEST(TerminalRenderer, DrawsAtMostAFramePerScreenRefresh) {
    constexpr char kFrameStart[] = "\x1b[?25l";
    auto frames = [&](const std::string& out) {
        size_t n = 0;
        for (size_t at = out.find(kFrameStart); at != std::string::npos;
             at = out.find(kFrameStart, at + 1)) {
            ++n;
        }
        return n;
    };
    auto started = std::chrono::steady_clock::now();
    std::string counting = capture_stdout([] {
        con::init(con::Renderer::terminal);
        char text[16];
        for (int i = 0; i <= 2000; ++i) {
            std::snprintf(text, sizeof text, "\r%04d", i);
            con::cputs(text);
        }
    });
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    std::string waiting = capture_stdout([] {
        con::cputs("\rwait");
        con::kbhit();
    });
    std::string last = capture_stdout([] {
        con::cputs("\rbye!");
        con::shutdown();
    });
    con::init(con::Renderer::grid_only);

    EXPECT_LE(frames(counting), size_t(took.count() / 16 + 2)) << took.count() << " ms";
    EXPECT_NE(waiting.find("wait"), std::string::npos) << "drawn before the key wait";
    const size_t bye = last.find("bye!");
    ASSERT_NE(bye, std::string::npos) << "the last frame before the end";
    EXPECT_LT(bye, last.find("\x1b[25;1H"));
}

TEST(Speaker, SilentAndTimelessWithoutATerminal) {
    con::init(con::Renderer::plain);
    auto start = std::chrono::steady_clock::now();
    // Either would take half a minute; the time taken, on a busy machine too, is far
    // below that.
    std::string out = capture_stdout([] {
        dos::tone(4000, 30000);
        dos::delay_ms(30000, true);
    });
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(out, "");
    EXPECT_LT(took, std::chrono::seconds(30));
    con::init(con::Renderer::grid_only);
}

// ---------------------------------------------------------------- in a terminal

// Run inside tmux by the test below: draws a frame through the terminal renderer,
// then records the keys it gets, rewriting "read" with the keys so far after each one
// so that the test sends the next key only once the one before is read.
TEST(TerminalChild, DrawFrameAndReadKeys) {
    const char* dir = std::getenv("KAVRIN_TMUX_CHILD");
    if (dir == nullptr) GTEST_SKIP() << "runs inside tmux only";
    con::init(con::Renderer::terminal);
    con::textattr(0x1F);
    con::put_cell(10, 5, 0xC9, 0x1F);
    for (int x = 11; x < 30; ++x) {
        con::put_cell(x, 5, 0xCD, 0x1F);
        con::put_cell(x, 9, 0xCD, 0x1F);
    }
    con::put_cell(30, 5, 0xBB, 0x1F);
    for (int y = 6; y < 9; ++y) {
        con::put_cell(10, y, 0xBA, 0x1F);
        con::put_cell(30, y, 0xBA, 0x1F);
    }
    con::put_cell(10, 9, 0xC8, 0x1F);
    con::put_cell(30, 9, 0xBC, 0x1F);
    con::window(11, 6, 29, 8);
    con::clrscr();
    con::cputs(
        "Gr\x81\xE1"
        "e \x84\r\nrow two");
    con::window(1, 1, 80, 25);
    std::ofstream(std::string(dir) + "/ready") << "ready\n";

    std::string keys;
    while (testutil::wait_for(testutil::kPatience, [] { return con::kbhit(); })) {
        int key = con::getch();
        keys += std::to_string(key) + " ";
        std::ofstream(std::string(dir) + "/read.new") << keys;
        std::rename((std::string(dir) + "/read.new").c_str(), (std::string(dir) + "/read").c_str());
        if (key == 'q') break;
    }
    con::shutdown();
    std::ofstream(std::string(dir) + "/keys") << keys << "\n";
}

TEST(TerminalRenderer, DrawsAFrameAndReadsKeysInTmux) {
    testutil::TmuxSession tmux("kavrin-console");
    if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
    const std::string exe = testutil::self_exe();
    ASSERT_FALSE(exe.empty());

    testutil::RunResult started = tmux.start(exe, "TerminalChild.*");
    ASSERT_EQ(started.exit_code, 0) << started.output;

    bool ready = testutil::wait_for_file(tmux.dir() / "ready");
    std::string pane = ready ? tmux.capture_until("row two", true) : "";
    tmux.send_keys({"Up", "a", "Escape"});
    // An Escape with a key right behind it reads as one sequence: q goes once the
    // Escape was read alone.
    const std::string read = tmux.dir() / "read";
    bool escape_read = testutil::wait_for(testutil::kPatience, [&] {
        return testutil::file_exists(read) && testutil::read_file(read) == "0 72 97 27 ";
    });
    tmux.send_keys({"q"});
    bool done = testutil::wait_for_file(tmux.dir() / "keys");
    tmux.kill();

    ASSERT_TRUE(ready) << "the program in tmux did not start";
    EXPECT_TRUE(escape_read);
    EXPECT_NE(pane.find("         \u2554\u2550\u2550"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\u2551Gr\u00FC\u00DFe \u00E4"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\u2551row two"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\u255A\u2550"), std::string::npos) << pane;
    ASSERT_TRUE(done);
    EXPECT_EQ(testutil::read_file(tmux.dir() / "keys"), "0 72 97 27 113 \n");
}

}  // namespace
