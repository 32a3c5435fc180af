// Text that comes with uploads: line breaks and terminal commands taken out, colour kept.
#include <gtest/gtest.h>

#include <string>

#include "text/uploadtext.h"

namespace kavrin {
namespace {

TEST(UploadText, LineBreaksAndTerminalCommandsAreTakenOut) {
    struct Case {
        const char* what;
        std::string text;
        std::string line;   // cleaned as one line
        std::string lines;  // cleaned as lines separated by line feeds
    };
    // Each CR becomes one blank, so "\r\r" leaves two. The text has no line feed, so both modes
    // give the same line.
    const std::string forged =
        "Nice tool\r\rSEEN-BY: 1/1 2/2\r * Origin: Forged (9:9/9)\rAREA:FORGED";
    const std::string forged_clean =
        "Nice tool  SEEN-BY: 1/1 2/2  * Origin: Forged (9:9/9) AREA:FORGED";
    // ESC ] sequences go together with their end, BEL or ESC \. DCS, SOS, PM and APC end only at
    // ESC \, so a BEL inside does not end them. Without an end, the whole rest of the text goes,
    // line feeds included. BEL and BS are dropped, not obeyed. A CSI stays only as colour, with
    // digits and semicolons before the m; a "?", ":", blank or ">" makes it a command, which is
    // removed. A CSI cut by a line feed is removed up to the feed, and each mode then treats the
    // feed as usual.
    const Case cases[] = {
        {"plain text", "A fine tool", "A fine tool", "A fine tool"},
        {"CRs and line feeds", forged, forged_clean, forged_clean},
        {"a line feed", "one\ntwo", "one two", "one\ntwo"},
        {"a title ended by BEL", "a\x1b]0;owned\x07z", "az", "az"},
        {"the clipboard ended by ESC \\", "a\x1b]52;c;cm0gLXJmIH4=\x1b\\z", "az", "az"},
        {"a sequence without its end", "a\x1b]52;c;cm0gLXJm\nmore", "a", "a"},
        {"ESC ] at the very end", "tool\x1b]", "tool", "tool"},
        {"an ESC inside the sequence", "a\x1b]2;x\x1b[31mb\x07z", "az", "az"},
        {"BEL and BS", "be\x07ll\x08\x08 ok", "bell ok", "bell ok"},
        {"colour stays", "\x1b[1;31mRed\x1b[0m tool", "\x1b[1;31mRed\x1b[0m tool",
         "\x1b[1;31mRed\x1b[0m tool"},
        {"colour stays between commands", "\x1b[2J\x1b[38;5;196mRed\x1b[m\x1b[H tool",
         "\x1b[38;5;196mRed\x1b[m tool", "\x1b[38;5;196mRed\x1b[m tool"},
        {"the screen erased, the cursor moved", "a\x1b[2Jb\x1b[Hc\x1b[10;20Hd", "abcd", "abcd"},
        {"a report asked of the terminal", "a\x1b[6nb\x1b[c", "ab", "ab"},
        {"a private mode", "a\x1b[?1049hb", "ab", "ab"},
        {"an m that is no colour", "a\x1b[?1mb\x1b[38:5:1mc\x1b[1 md\x1b[>4;2m", "abcd", "abcd"},
        {"a CSI cut off at the end", "tool\x1b[1;3", "tool", "tool"},
        {"ESC [ at the very end", "tool\x1b[", "tool", "tool"},
        {"a CSI broken by a line feed", "a\x1b[2\nJb", "a Jb", "a\nJb"},
        {"a DCS that makes the terminal answer", "a\x1bP$qm\x1b\\b", "ab", "ab"},
        {"a DCS goes on past BEL", "a\x1bPx\x07y\x1b\\b", "ab", "ab"},
        {"SOS, PM and APC", "a\x1bXs\x1b\\b\x1b^p\x1b\\c\x1b_Gf=100;QUJD\x1b\\d", "abcd", "abcd"},
        {"a DCS without its end", "a\x1bPq#0;2\nmore", "a", "a"},
        {"other escape sequences",
         "a\x1b"
         "cb\x1b(0c\x1b#8d\x1b"
         "7e\x1b\\f",
         "abcdef", "abcdef"},
        {"an ESC alone", "a\x1b", "a", "a"},
        {"an ESC before a high byte or a line feed",
         "a\x1b\x94"
         "b\x1b\nc",
         "a\x94"
         "b c",
         "a\x94"
         "b\nc"},
        {"an ESC before a sequence", "a\x1b\x1b[2Jb", "ab", "ab"},
        {"high bytes and tabs stay",
         "Gr\x94\xE1"
         "e\tund \x9d",
         "Gr\x94\xE1"
         "e\tund \x9d",
         "Gr\x94\xE1"
         "e\tund \x9d"},
        {"empty", "", "", ""},
    };
    // Each case runs in both modes on fresh copies: LineFeeds::blank turns a line feed into a
    // blank, and keep leaves it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line = c.text;
        clean_upload_text(line, LineFeeds::blank);
        EXPECT_EQ(line, c.line);
        std::string lines = c.text;
        clean_upload_text(lines, LineFeeds::keep);
        EXPECT_EQ(lines, c.lines);
    }
}

// The area reader cleans a part of its line buffer in place.
TEST(UploadText, APartOfABufferIsCleanedInPlace) {
    std::string buffer =
        "keep\x07this|a\rb\x1b]0;t\x07"
        "c|rest";
    const size_t part = 10;  // "a\rb\x1b]0;t\x07" "c|", 11 characters
    // The call returns the cleaned length, 5 here: the CR becomes a blank and "\x1b]0;t\x07" goes.
    // Bytes before the part and after its 11 stay untouched, and the BEL in "keep\x07this" is
    // kept. Bytes between the new length and the part's end are not checked.
    const size_t length = clean_upload_text(buffer.data() + part, 11, LineFeeds::blank);
    EXPECT_EQ(buffer.substr(part, length), "a bc|");
    EXPECT_EQ(buffer.substr(0, part), "keep\x07this|");
    EXPECT_EQ(buffer.substr(part + 11), "rest");
}

}  // namespace
}  // namespace kavrin
