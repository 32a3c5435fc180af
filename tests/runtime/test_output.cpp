// Screen, log and notify output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/faults.h"
#include "platform/process.h"
#include "runtime/output.h"
#include "support/capture.h"
#include "support/screen.h"

using namespace kavrin;
using testutil::OutputCapture;
using testutil::row;

namespace {

std::string raw_log(const OutputCapture& out) {
    EXPECT_TRUE(output().log_stream->flush());
    return testutil::read_file(out.dir() / "test.log");
}

}  // namespace

TEST(Output, LevelsDecideScreenAndLog) {
    struct Case {
        LogLevel level, log_level;
        int silent;
        bool screen, log;
    } cases[] = {
        {LogLevel::main, LogLevel::main, 0, true, true},
        {LogLevel::detail, LogLevel::main, 0, true, false},
        {LogLevel::detail, LogLevel::detail, 0, true, true},
        {LogLevel::debug, LogLevel::detail, 0, true, false},
        {LogLevel::debug, LogLevel::debug, 0, true, true},
        {LogLevel::detail, LogLevel::detail, 1, false, true},
        {LogLevel::main, LogLevel::main, 1, true, true},
        {LogLevel::screen, LogLevel::debug, 1, true, false},
        {LogLevel::screen, LogLevel::debug, 0, true, false},
    };
    for (const Case& c : cases) {
        OutputCapture out;
        out.settings().log_level = c.log_level;
        out.settings().silent = c.silent != 0;
        con::clrscr();
        logprintf(c.level, "hello %d", 42);
        bool on_screen = row(1).find("hello 42") != std::string::npos;
        const std::string where = std::to_string(log_level_number(c.level)) + "/" +
                                  std::to_string(log_level_number(c.log_level));
        EXPECT_EQ(on_screen, c.screen) << where << "/" << c.silent;
        EXPECT_EQ(out.logged() == "hello 42\n", c.log) << where;
        if (c.screen && c.level != LogLevel::screen) {
            EXPECT_EQ(row(1).substr(0, 2), "\xFE ");
        }
    }
}

TEST(Output, ScreenLinesWrapAtEightyWithIndentTwo) {
    OutputCapture out;
    con::clrscr();
    std::string text =
        "The quick brown fox jumps over the lazy dog and keeps running far "
        "beyond the edge of an eighty column screen";
    logprintf(LogLevel::main, "%s", text.c_str());
    std::string first = row(1), second = row(2);
    EXPECT_EQ(first.substr(0, 6), "\xFE The ");
    EXPECT_EQ(second.substr(0, 2), "  ");
    EXPECT_NE(second.substr(2, 1), " ");
    // Both lines together hold the whole text.
    std::string joined = first.substr(2);
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    std::string rest = second.substr(2);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    EXPECT_EQ(joined + " " + rest, text);
}

TEST(Output, LogLinesWrapAtSeventyEightWithIndentNine) {
    OutputCapture out;
    std::string words;
    for (int i = 0; words.size() < 120; ++i) words += "word" + std::to_string(i) + " ";
    words.pop_back();
    logprintf(LogLevel::detail, "%s", words.c_str());
    std::string raw = raw_log(out);
    size_t eol = raw.find("\r\n");
    ASSERT_NE(eol, std::string::npos);
    std::string first = raw.substr(0, eol);
    EXPECT_LE(first.size(), 78u);
    EXPECT_EQ(first[2], ':');
    EXPECT_EQ(first[5], ':');
    EXPECT_EQ(first[8], ' ');
    std::string second = raw.substr(eol + 2);
    EXPECT_EQ(second.substr(0, 9), "         ");
    EXPECT_NE(second[9], ' ');
}

TEST(Output, TextsThatStayOnTheirLine) {
    OutputCapture out;
    std::string text = "Closing down...\t\t\t\r";
    console_prepare(text);
    EXPECT_EQ(text, "Closing down..." + std::string(24, ' ') + "\r");
    std::string plain = "a\nb";
    console_prepare(plain);
    EXPECT_EQ(plain, "a\r\nb\r\n");
    std::string countdown = " 59\b\b\b";
    console_prepare(countdown);
    EXPECT_EQ(countdown, " 59\b\b\b");
    std::string tabs(40, '\t');
    console_prepare(tabs);
    EXPECT_EQ(tabs.size(), 256u + 2u);  // whole tabs up to 256 characters, then CR LF
}

// A message's part counter is redrawn where the line's first text put it, and the line
// ends once; a report while the line is open begins on a row of its own.
TEST(Output, APartCounterIsRedrawnInPlace) {
    OutputCapture out;
    con::clrscr();
    open_counter_line("Writing \"%s\".  (part 001/%03u) ", "d:\\netmail", 3u);
    for (unsigned part = 1; part <= 3; ++part)
        logprintf(LogLevel::screen, "\b\b\b\b\b\b\b\b%03u/%03u) \b", part, 3u);
    close_counter_line();
    logprintf(LogLevel::screen, "Next");
    const std::string line = "Writing \"d:\\netmail\".  (part 003/003)";
    EXPECT_EQ(row(1), line + std::string(80 - line.size(), ' '));
    EXPECT_EQ(row(2).substr(0, 5), "Next ");

    con::clrscr();
    open_counter_line("Writing part 001/%03u  ", 2u);
    logprintf(LogLevel::screen, "\b\b\b\b\b\b\b\b%03u/%03u  \b", 1u, 2u);
    logprintf(LogLevel::main, "Can't write");
    close_counter_line();
    logprintf(LogLevel::screen, "Next");
    EXPECT_EQ(row(1).substr(0, 23), "Writing part 001/002   ");
    EXPECT_EQ(row(2).substr(0, 14), "\xFE Can't write ");
    EXPECT_EQ(row(3).substr(0, 5), "Next ");

    // A line that fills its row leaves the cursor on its last character all the same.
    con::clrscr();
    const std::string path(52, 'p');
    open_counter_line("Writing \"%s\".  (part 001/%03u) ", path.c_str(), 1u);
    logprintf(LogLevel::screen, "\b\b\b\b\b\b\b\b%03u/%03u) \b", 1u, 1u);
    close_counter_line();
    EXPECT_EQ(row(1).substr(65), "(part 001/001) ");
    EXPECT_EQ(row(2), std::string(80, ' '));
    EXPECT_EQ(con::wherey(), 2);
}

// A progress text ended by CR is overwritten by the next line as a whole.
TEST(Output, AShorterLineLeavesNothingOfAProgressText) {
    OutputCapture out;
    con::clrscr();
    logprintf(LogLevel::screen, "%s", "Processing old files list.\r");
    logprintf(LogLevel::screen, "%s", "Performing dupe check.");
    const std::string line = "Performing dupe check.";
    EXPECT_EQ(row(1), line + std::string(80 - line.size(), ' '));
}

TEST(Output, LogfprintfWithAnEmptyFormatWritesTheTimeAlone) {
    OutputCapture out;
    dos::set_now_for_test(734011509);  // 12:05:09 UTC
    logfprintf(LogLevel::detail, "%s", "");
    logfprintf(LogLevel::detail, "   indented %d  ", 7);
    logfprintf(LogLevel::debug, "%s", "not at LOGLEVEL FULL");
    out.settings().log_level = LogLevel::detail;
    logfprintf(LogLevel::debug, "%s", "not at LOGLEVEL FULL");
    dos::set_now_for_test(-1);
    EXPECT_EQ(raw_log(out),
              "12:05:09\r\n12:05:09    indented 7\r\n12:05:09 not at LOGLEVEL FULL\r\n");
}

TEST(Output, ColourTokens) {
    std::string ansi, plain;
    expand_colortokens(ansi, plain, "%fgred%Alarm%NORMAL% and %FGPINK%");
    EXPECT_EQ(ansi, "\x1b[31mAlarm\x1b[0m and %FGPINK%");
    EXPECT_EQ(plain, "Alarm and %FGPINK%");
    expand_colortokens(ansi, plain, "%BgWhite%%CLRSCR%");
    EXPECT_EQ(ansi, "\x1b[47m\x1b[2J");
    EXPECT_EQ(plain, "");
}

TEST(Output, NotifyLogOnlyWithANotifyType) {
    OutputCapture out;
    out.settings().work_dir = out.dir().path() + "/";
    std::string path = notify_log_path();
    char name[16];
    std::snprintf(name, sizeof name, "not%05u.log", dos::process_number());
    EXPECT_EQ(path, out.dir().path() + "/" + name);
    notify_log("Added %s", "FOO.ZIP");
    EXPECT_FALSE(testutil::file_exists(path));
    out.settings().notify_type = 1;
    notify_log("  Added %s  \n", "FOO.ZIP");
    notify_text("100% done %s");
    EXPECT_EQ(testutil::read_file(path), "Added FOO.ZIP\r\n100% done %s\r\n");
}

// Held lines wait, the screen's own texts aside, and come out in the order they were
// made into the log, the notify log and the screen when the hold ends; a hold whose
// changes do not stand leaves out the reports of a change and writes the rest. After
// the hold, lines are written at once.
TEST(Output, HeldLinesComeOutInTheirOrder) {
    for (const bool stand : {true, false}) {
        SCOPED_TRACE(stand ? "the changes stand" : "the changes do not stand");
        OutputCapture out;
        out.settings().work_dir = out.dir().path() + "/";
        out.settings().notify_type = 1;
        out.settings().log_level = LogLevel::debug;
        con::clrscr();
        hold_output();
        report_change(LogLevel::main, "Added %s", "FOO.ZIP");
        logprintf(LogLevel::detail, "Executing %s", "unzip");
        report_change(LogLevel::detail, "Description of %s", "foo.zip");
        logfprintf(LogLevel::debug, "Log only %d", 1);
        notify_text("  A note  ");
        logprintf(LogLevel::screen, "Working...");
        EXPECT_EQ(out.logged(), "");
        EXPECT_FALSE(testutil::file_exists(notify_log_path()));
        EXPECT_EQ(row(1).substr(0, 10), "Working...");
        release_output(stand);
        logprintf(LogLevel::main, "After");
        EXPECT_EQ(out.logged(), stand ? "Added FOO.ZIP\nExecuting unzip\nDescription of "
                                        "foo.zip\nLog only 1\nAfter\n"
                                      : "Executing unzip\nLog only 1\nAfter\n");
        EXPECT_EQ(testutil::read_file(notify_log_path()),
                  stand ? "Added FOO.ZIP\r\nDescription of foo.zip\r\nA note\r\n" : "A note\r\n");
        EXPECT_EQ(row(2).find("Added FOO.ZIP") != std::string::npos, stand) << row(2);
    }
}

// How often the screen shows `text`, blanks left out: the console breaks a long
// report anywhere.
size_t shown(std::string text) {
    std::erase(text, ' ');
    std::string screen;
    for (int y = 1; y <= 25; ++y) screen += row(y);
    std::erase(screen, ' ');
    return testutil::count_of(screen, text);
}

// A log that fails its writes is reported on the screen once, at its first failure;
// every line it loses is counted. A log that takes lines again gets them.
TEST(Output, AFailedLogWriteIsReportedOnceAndEveryLostLineCounted) {
    OutputCapture out;
    con::clrscr();
    logprintf(LogLevel::main, "kept");
    dos::faults::arm({dos::faults::Op::write, "test.log", 1, 3, ENOSPC});
    logprintf(LogLevel::main, "first lost");
    logfprintf(LogLevel::main, "second lost");
    log_with_timeformat("third lost", 40);
    logprintf(LogLevel::main, "kept again");
    dos::faults::disarm();
    EXPECT_EQ(shown("Can't write"), 1u);
    EXPECT_EQ(shown("/test.log\"! Error no 19: No space left on device."), 1u);
    EXPECT_EQ(output().lost.log, 3u);
    EXPECT_EQ(output().lost.notify, 0u);
    EXPECT_EQ(out.logged(), "kept\nkept again\n");
}

// The notify log is never written through a link: a link in its place, to a file or to
// none, is reported once, its lines are counted as lost and the file it names is not
// touched. The same goes for a notify log that cannot be written.
TEST(Output, ANotifyLogThatIsALinkIsLeftAlone) {
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "to nowhere" : "to a file");
        OutputCapture out;
        out.settings().work_dir = out.dir().path() + "/";
        out.settings().notify_type = 1;
        const std::string target = out.dir() / "target";
        if (!dangling) testutil::write_file(target, "theirs");
        ASSERT_EQ(symlink(target.c_str(), notify_log_path().c_str()), 0);
        notify_log("Added %s", "FOO.ZIP");
        notify_text("Trashed \"old.zip\".");
        EXPECT_EQ(testutil::file_exists(target), !dangling);
        if (!dangling) {
            EXPECT_EQ(testutil::read_file(target), "theirs");
        }
        EXPECT_EQ(out.logged(), "\"" + notify_log_path() + "\" is a link, left alone.\n");
        EXPECT_EQ(output().lost.notify, 2u);
    }
    OutputCapture out;
    out.settings().work_dir = out.dir().path() + "/";
    out.settings().notify_type = 1;
    const std::string path = notify_log_path();
    dos::faults::arm({dos::faults::Op::write, path.substr(path.rfind('/') + 1), 1, 2, ENOSPC});
    notify_log("one");
    notify_log("two");
    dos::faults::disarm();
    notify_log("three");
    EXPECT_EQ(output().lost.notify, 2u);
    EXPECT_EQ(out.logged(),
              "Can't write \"" + notify_log_path() + "\"! Error no 19: No space left on device.\n");
    EXPECT_EQ(testutil::read_file(notify_log_path()), "three\r\n");
}

// A run's own service takes the output while it is in use; once the run gives it up,
// the standing service serves again and nothing reaches the service that is gone.
TEST(Output, TheRunsServiceServesOnlyWhileItIsInUse) {
    OutputCapture standing;
    {
        Output run_service;
        use_output(run_service);
        EXPECT_EQ(&output(), &run_service);
        EXPECT_FALSE(output().settings.silent);
        output().settings.silent = true;
        logprintf(LogLevel::main, "to the run");
        stop_using_output(run_service);
    }
    EXPECT_EQ(&output().settings, &standing.settings());
    logprintf(LogLevel::main, "to the standing one");
    EXPECT_EQ(standing.logged(), "to the standing one\n");
}

// A line held back shows the control bytes of its text in each sink when the hold ends,
// as a line written at once does.
TEST(Output, HeldLinesShowTheirControlBytes) {
    OutputCapture out;
    out.settings().work_dir = out.dir().path() + "/";
    out.settings().notify_type = 1;
    out.settings().log_level = LogLevel::detail;
    hold_output();
    logprintf(LogLevel::main, "Shown \"%s\".", "a\x07");
    logfprintf(LogLevel::detail, "Logged \"%s\".", "b\x07");
    notify_log("Noted \"%s\".", "\x1b[2J");
    release_output(true);
    EXPECT_EQ(out.logged(), "Shown \"a^G\".\nLogged \"b^G\".\n");
    EXPECT_EQ(testutil::read_file(notify_log_path()), "Noted \"^[[2J\".\r\n");
}

// Each sink shows the control bytes its reader would act on: the log, read with a
// terminal, every one but the line feed (a colour sequence stays); the notify log, which
// becomes a message, only an ESC that is no colour (a message keeps the others, which
// are pictures on a DOS board); the screen's reports the bytes the console acts on
// rather than draws (BEL, BS, CR), whose report would ring, overwrite itself or, with a
// BS, go missing from a run's output without a terminal.
TEST(Output, EachSinkShowsTheControlBytesItsReaderWouldActOn) {
    OutputCapture out;
    out.settings().work_dir = out.dir().path() + "/";
    out.settings().notify_type = 1;
    con::clrscr();
    const std::string name = "\x1b[2J\x1b]0;title\x07.ZIP";
    const std::string description = "Note\016shift\017 \005\013\014\x1b[1;31mRed\x1b[0m";
    logprintf(LogLevel::main, "File \"%s\" passed over.", name.c_str());
    logprintf(LogLevel::main, "Name \"%s\".", "a\bb\rc");
    logfprintf(LogLevel::detail, "Added: %s", description.c_str());
    log_with_timeformat("Ended on \"" + name + "\"", 40);
    log_plain("Closing\x07\n");
    notify_log("File \"%s\" passed over.", name.c_str());
    notify_text("Added: " + description);

    // The only control bytes of the log are its line ends and the ESC of each colour.
    std::string raw = raw_log(out);
    for (const char* kept : {"\r\n", "\x1b[1;31m", "\x1b[0m"}) {
        for (size_t at = raw.find(kept); at != std::string::npos; at = raw.find(kept, at))
            raw.erase(at, std::strlen(kept));
    }
    EXPECT_TRUE(std::none_of(raw.begin(), raw.end(), [](char c) { return c >= 0 && c < 0x20; }))
        << raw;
    EXPECT_EQ(out.logged(),
              "File \"^[[2J^[]0;title^G.ZIP\" passed over.\n"
              "Name \"a^Hb^Mc\".\n"
              "Added: Note^Nshift^O ^E^K^L\x1b[1;31mRed\x1b[0m\n"
              "Ended on \"^[[2J^[]0;title^G.ZIP\"\n"
              "Closing^G\n");
    EXPECT_EQ(testutil::read_file(notify_log_path()),
              "File \"^[[2J^[]0;title\x07.ZIP\" passed over.\r\n"
              "Added: " +
                  description + "\r\n");
    const std::string shown_name = "\xFE File \"\x1b[2J\x1b]0;title^G.ZIP\" passed over.";
    EXPECT_EQ(row(1).substr(0, shown_name.size()), shown_name);
    EXPECT_EQ(row(2).substr(0, 17), "\xFE Name \"a^Hb^Mc\".");
}
