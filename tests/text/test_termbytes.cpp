// Control bytes shown in caret form, each sink its own set; colour stays.
#include <gtest/gtest.h>

#include <string>

#include "text/termbytes.h"

namespace kavrin {
namespace {

TEST(TermBytes, EachSinkShowsItsControlBytesInCaretForm) {
    struct Case {
        const char* what;
        std::string text;
        // Each sink's set decides which control bytes turn into caret form: '^' followed by the
        // byte plus 64. So ESC shows as "^[" and BEL as "^G".
        std::string log;      // kLogShows
        std::string message;  // kMessageShows
        std::string screen;   // kScreenReportShows
    };
    const std::string name = "\x1b[2J\x1b]0;title\x07.ZIP";
    // For the same name, the log shows both ESC and BEL, a message keeps BEL but shows ESC, and
    // the screen report keeps ESC but shows BEL. A tab shows only in the log, and BS and CR show
    // in the log and the screen report. Colour sequences stay in every sink, but ESC [?1m is no
    // colour and shows in the log and the message.
    const Case cases[] = {
        {"plain text and high bytes", "Gr\224\341e tool", "Gr\224\341e tool", "Gr\224\341e tool",
         "Gr\224\341e tool"},
        {"a name that erases the screen and sets the title", name, "^[[2J^[]0;title^G.ZIP",
         "^[[2J^[]0;title\x07.ZIP", "\x1b[2J\x1b]0;title^G.ZIP"},
        {"the character sets switched, ENQ, VT and FF", "a\016b\017c\005d\013e\014f",
         "a^Nb^Oc^Ed^Ke^Lf", "a\016b\017c\005d\013e\014f", "a\016b\017c\005d\013e\014f"},
        {"BS, CR and a tab", "a\b\rb\tc", "a^H^Mb^Ic", "a\b\rb\tc", "a^H^Mb\tc"},
        {"line feeds stay", "one\ntwo", "one\ntwo", "one\ntwo", "one\ntwo"},
        {"colour stays", "\x1b[1;31mRed\x1b[0m", "\x1b[1;31mRed\x1b[0m", "\x1b[1;31mRed\x1b[0m",
         "\x1b[1;31mRed\x1b[0m"},
        {"an m that is no colour", "a\x1b[?1mb", "a^[[?1mb", "a^[[?1mb", "a\x1b[?1mb"},
        {"NUL, the first and the last control byte", std::string("a\0b\x1f", 4), "a^@b^_",
         std::string("a\0b\x1f", 4), std::string("a\0b\x1f", 4)},
        {"an ESC at the end", "tool\x1b", "tool^[", "tool^[", "tool\x1b"},
        {"empty", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log = c.text;
        show_in_caret_form(log, kLogShows);
        EXPECT_EQ(log, c.log);
        std::string message = c.text;
        show_in_caret_form(message, kMessageShows);
        EXPECT_EQ(message, c.message);
        std::string screen = c.text;
        show_in_caret_form(screen, kScreenReportShows);
        EXPECT_EQ(screen, c.screen);
    }
    // A name in a report shows its line breaks as well.
    std::string breaks = "up\r * Origin\nAREA";
    // The name set also shows line feeds, which the other sets leave as they are, so "\n" becomes
    // "^J".
    show_in_caret_form(breaks, kNameShows);
    EXPECT_EQ(breaks, "up^M * Origin^JAREA");
}

}  // namespace
}  // namespace kavrin
