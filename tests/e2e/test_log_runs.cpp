// Whole runs and the files they append to or create: the log, cfgerror.log, the text
// message, DESCRIPT.ION, the trash directory's "files.bbs" and the *.MSG files. A
// symbolic link in the place of one of them is never written through; a log that
// fails a write, to its last line before the exit line, is reported once and the run
// ends as a failed one, as does a run whose notify message is not delivered.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::count_of;
using testutil::dos_text;
using testutil::file_exists;
using testutil::holds_report;
using testutil::read_file;
using testutil::RunResult;
using testutil::set_mtime;
using testutil::squeezed;
using testutil::write_file;

namespace {

constexpr int64_t kNow = 734011509;  // the runs' clock: 1993-04-05 12:05:09 UTC
constexpr int64_t kDay = 86400;

const std::string kLevel0 = "No errors, created message(s). Exiting with errorlevel=0.";
const std::string kLevel2 = "Error! Exiting with errorlevel=2.";

// A QuickBBS board whose run writes every kind of file: one area with an old file
// that goes to the trash and a new one that is announced as netmail into netmail/
// (which holds the message of an earlier run) and as the text message message.txt,
// DESCRIPT.ION kept up to date, the notify log delivered as notify.txt.
struct Board : testutil::ProgramHome {
    Board() {
        testutil::make_dirs(root / "files");
        testutil::make_dirs(root / "trash");
        testutil::make_dirs(root / "outside");
        write_file(root / "board/flsearch.ctl", root / "files" + " 10 Utilities\r\n");
        write_file(root / "files/FILES.BBS",
                   dos_text({"OLD.ZIP An old tool", "NEW.ZIP A new tool"}));
        write_file(root / "files/OLD.ZIP", "old");
        set_mtime(root / "files/OLD.ZIP", kNow - 40 * kDay);
        write_file(root / "files/NEW.ZIP", "new");
        set_mtime(root / "files/NEW.ZIP", kNow - kDay);
        write_file(root / "netmail/1.msg", std::string(300, 'm'));
        write_file(home + "/kavrin.old", "OLD      ZIP  1\r\n");
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
    }
    RunResult go(const std::string& faults = "") const {
        const std::string cfg[] = {
            "[SYSTEM]",
            "LOGLEVEL DEBUG",
            "BBSTYPE QBBS",
            "AREALISTPATH " + root / "board",
            "TEXTWINDOW NO",
            "BBSADDRESS 2:240/5",
            "NOTIFYMSGTYPE TEXT",
            "NOTIFYMSGAREA " + home + "/notify.txt",
            "[MAINTENANCE]",
            "UPDATEAREAFILE YES",
            "TRASHPATH " + root / "trash",
            "TRASHFILE DAYS 30",
            "UPDATE4DOSDESCR ALL",
            "[ANNOUNCE]",
            announce ? "MSGTYPE FIDO,TEXT\nMINFILES 1" : "CREATEMESSAGE NO",
            "[NETMAIL]",
            "NETPATH " + root / "netmail",
            "[FILELIST]",
            "CREATEFILELIST NO",
        };
        std::string text;
        for (const std::string& line : cfg) text += line + "\n";
        write_file(home + "/kavrin.cfg", text);
        // A file the old files list holds is not new.
        if (!announce) write_file(home + "/kavrin.old", "NEW      ZIP  1\r\nOLD      ZIP  1\r\n");
        std::vector<std::string> env{"TMPDIR", "ASAN_OPTIONS=exitcode=99",
                                     "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"};
        if (!faults.empty()) env.push_back("KAVRIN_FAULT=" + faults);
        return run(KAVRIN_EXE, {}, env);
    }

    // NEW.ZIP's description longer than an area file's line: cut when the area file is
    // rewritten, which the summary at the end of the run counts.
    void describe_at_length() const {
        std::string words;
        while (words.size() < 1100) words += "word ";
        write_file(root / "files/FILES.BBS",
                   dos_text({"OLD.ZIP An old tool", "NEW.ZIP A new tool of " + words}));
    }

    bool announce = true;  // NEW.ZIP is new and announced
};

// The number of the first write into the log after the run has made its summary, in
// a run of a board as `announce` and `long_description` set it up: a run whose log
// fails from its second write on counts the writes up to the summary in it (the first
// is the log's banner).
unsigned first_write_after_summary(bool announce, bool long_description) {
    Board board;
    board.announce = announce;
    if (long_description) board.describe_at_length();
    const RunResult r = board.go("write@kavrin.log:2:ENOSPC:999");
    const std::string marker = " line(s) not written to the log.";
    const size_t end = r.output.find(marker);
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(r.output[begin - 1]))) --begin;
    EXPECT_LT(begin, end) << r.output;
    return begin < end ? 2 + unsigned(std::stoul(r.output.substr(begin, end - begin))) : 0;
}

}  // namespace

// Each row puts a link in the place of one file the run appends to or creates, to a
// file outside the board or to none: the run refuses it in the open, so the target
// keeps its bytes (or stays missing), says so, and ends with the row's level.
TEST(LogRuns, ALinkInPlaceOfAFileTheRunWritesIsLeftAlone) {
    {
        Board clean;
        RunResult r = clean.go();
        ASSERT_EQ(r.exit_code, 0) << r.output;
        ASSERT_TRUE(contains(read_file(clean.home + "/message.txt"), "NEW.ZIP"));
        ASSERT_TRUE(contains(read_file(clean.root / "netmail/2.msg"), "NEW.ZIP"));
        ASSERT_TRUE(contains(read_file(clean.root / "trash/files.bbs"), "OLD.ZIP"));
        ASSERT_TRUE(contains(read_file(clean.root / "files/descript.ion"), "new.zip A new tool"));
    }
    struct Case {
        const char* link;  // below the board's root
        int level;
        const char* report;  // the end of the report on the screen; empty: none
        const char* taken;   // below the root: the file that takes the text instead
    } cases[] = {
        {"home/kavrin.log", 2, "home/kavrin.log\" is a link, left alone.", ""},
        {"home/cfgerror.log", 2, "home/cfgerror.log\" is a link, left alone.", ""},
        {"home/message.txt", 2, "message.txt\" is a link, left alone.", ""},
        {"trash/files.bbs", 2, "trash/files.bbs\" is a link, left alone.", ""},
        {"files/descript.ion", 0, "files/descript.ion\" is a link, left alone.", ""},
        // The next message's number is taken: the message goes under the one after.
        {"netmail/2.msg", 0, "", "netmail/3.msg"},
    };
    for (const Case& c : cases) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(c.link) + (dangling ? " to nowhere" : ""));
            Board board;
            const std::string target = board.root / "outside/target";
            if (!dangling) write_file(target, "outside the board\r\n");
            std::filesystem::create_symlink(target, board.root / c.link);
            RunResult r = board.go();
            EXPECT_EQ(r.exit_code, c.level) << r.output;
            EXPECT_TRUE(contains(r.output, c.level == 2 ? kLevel2 : kLevel0)) << r.output;
            if (*c.report) {
                EXPECT_TRUE(holds_report(r.output, c.report)) << r.output;
            }
            EXPECT_TRUE(testutil::is_symlink(board.root / c.link));
            EXPECT_EQ(file_exists(target), !dangling);
            if (!dangling) {
                EXPECT_EQ(read_file(target), "outside the board\r\n");
            }
            if (*c.taken) {
                EXPECT_TRUE(contains(read_file(board.root / c.taken), "NEW.ZIP"));
            }
        }
    }
}

// A text message that cannot be moved to MSGNAME stays out of the board's reach and
// is reported once, in the log and in the notify message, by the move that failed:
// its error, or the link it would not go through. The run ends at level 2.
TEST(LogRuns, ATextMessageThatCannotBeMovedIsReportedOnce) {
    struct Case {
        const char* faults;
        bool link;           // message.txt is a link to nowhere
        std::string report;  // the report's end
    } cases[] = {
        {"rename@message.txt:1:EACCES", false, ".msg\"! Error no 5: Permission denied."},
        {"", true, "message.txt\" is a link, left alone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Board board;
        if (c.link)
            std::filesystem::create_symlink(board.root / "outside/target",
                                            board.home + "/message.txt");
        RunResult r = board.go(c.faults);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, kLevel2)) << r.output;
        EXPECT_EQ(file_exists(board.home + "/message.txt"), c.link);
        EXPECT_FALSE(file_exists(board.root / "outside/target"));
        const std::string log = squeezed(read_file(board.home + "/kavrin.log"));
        const std::string notify = squeezed(read_file(board.home + "/notify.txt"));
        EXPECT_EQ(count_of(log, squeezed(c.report)), 1u) << log;
        EXPECT_EQ(count_of(notify, squeezed(c.report)), 1u) << notify;
        EXPECT_EQ(count_of(log, "Unabletomove"), c.link ? 0u : 1u) << log;
    }
}

// A log that fails its writes is reported once, however many lines it loses, and the
// run, which would have ended without errors, ends at level 2 with its summary saying
// what was lost; so does a run whose log fails only after the summary was made (its
// own line, the notify message's line), saying so where the log still takes a line.
// The first write of the log is its banner: a run whose banner cannot be written ends
// there.
TEST(LogRuns, AFailedWriteOfALogIsReportedOnceAndFailsTheRun) {
    struct Case {
        std::string faults;   // "{end}": the first write of the log after the summary
        const char* log;      // below the root, up to the process number in its name
        const char* error;    // the error's text in the report
        const char* summary;  // empty: the run ends at once
        bool log_ends;        // the log takes the summary and the exit line
        bool announce = true;
        bool long_description = false;  // the summary counts a description cut
    } cases[] = {
        {"write@kavrin.log:2:ENOSPC:999", "home/kavrin.log", "No space left on device.",
         "line(s) not written to the log.", false},
        {"write@kavrin.log:4:EDQUOT", "home/kavrin.log", "Disk quota exceeded.",
         "1 line(s) not written to the log.", true},
        {"write@kavrin.log:1:ENOSPC:999", "home/kavrin.log", "No space left on device.", "", false},
        // Without a new file, the notify log takes the first three writes of the
        // work directory: the area's three notes.
        {"write@temp.000:1:ENOSPC:3", "tmp/temp.000/not", "No space left on device.",
         "3 line(s) not written to the notify log.", true, false},
        // After the summary is made: "Creating notify message." in a run without a
        // summary; a summary that only counts a cut description, in a run with messages
        // and in one without, and every line from that summary on.
        {"write@kavrin.log:{end}:EDQUOT", "home/kavrin.log", "Disk quota exceeded.",
         "1 line(s) not written to the log.", true},
        {"write@kavrin.log:{end}:EDQUOT", "home/kavrin.log", "Disk quota exceeded.",
         "1 line(s) not written to the log.", true, true, true},
        {"write@kavrin.log:{end}:EIO:999", "home/kavrin.log", "Input/output error.",
         "1 line(s) not written to the log.", false, true, true},
        {"write@kavrin.log:{end}:EDQUOT", "home/kavrin.log", "Disk quota exceeded.",
         "1 line(s) not written to the log.", true, false, true},
    };
    for (Case& c : cases) {
        Board board;
        board.announce = c.announce;
        if (c.long_description) board.describe_at_length();
        const size_t aim = c.faults.find("{end}");
        if (aim != std::string::npos) {
            const unsigned end = first_write_after_summary(c.announce, c.long_description);
            c.faults.replace(aim, 5, std::to_string(end));
        }
        SCOPED_TRACE(c.faults);
        RunResult r = board.go(c.faults);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, kLevel2)) << r.output;
        const std::string shown = squeezed(r.output);
        EXPECT_EQ(count_of(shown, squeezed("Can't write \"" + board.root / c.log)), 1u) << r.output;
        EXPECT_TRUE(contains(shown, squeezed(".log\"! Error no 19: " + std::string(c.error))))
            << r.output;
        if (*c.summary) {
            EXPECT_TRUE(contains(r.output, c.summary)) << r.output;
        }
        if (c.log_ends) {
            const std::string log = read_file(board.home + "/kavrin.log");
            EXPECT_TRUE(contains(log, c.summary)) << log;
            EXPECT_TRUE(contains(log, kLevel2)) << log;
        }
    }
}

// Every write of the log counts, its last one too (the time used, the exit line and
// the closing line): a run that would have ended well but whose log fails any write
// from the first after its summary to its last ends with level 2, and the exit line on
// the screen says so. The run stops trying writes where the rule no longer fails one.
TEST(LogRuns, TheLogsLastWritesFailTheRunToo) {
    for (const bool announce : {true, false}) {
        SCOPED_TRACE(announce ? "messages made" : "no messages");
        const unsigned first = first_write_after_summary(announce, false);
        ASSERT_GT(first, 0u);
        unsigned write = first;
        for (; write < first + 20; ++write) {
            SCOPED_TRACE(write);
            Board board;
            board.announce = announce;
            const RunResult r = board.go("write@kavrin.log:" + std::to_string(write) + ":ENOSPC");
            if (!contains(r.output, "Can't write")) {
                // Past the log's last write: the run ends as it would have.
                EXPECT_EQ(r.exit_code, announce ? 0 : 1) << r.output;
                EXPECT_TRUE(contains(read_file(board.home + "/kavrin.log"), "** Terminated"));
                break;
            }
            EXPECT_EQ(r.exit_code, 2) << r.output;
            EXPECT_TRUE(contains(r.output, kLevel2)) << r.output;
            EXPECT_FALSE(contains(r.output, "No errors")) << r.output;
        }
        // The log's closing lines were among the writes tried.
        EXPECT_GT(write, first);
        EXPECT_LT(write, first + 20);
    }
}

// A notify message that cannot be delivered (its file NOTIFYMSGAREA a link, to a file
// or to none, or the move into it failing) fails a run that would have ended well,
// and the log says why.
TEST(LogRuns, ANotifyMessageNotDeliveredFailsTheRun) {
    struct Case {
        const char* faults;
        bool link;      // NOTIFYMSGAREA a link to outside/target
        bool dangling;  // no target there
        bool announce;  // a run with messages (level 0), else without (level 1)
        const char* report;
    } cases[] = {
        {"", true, false, true, "home/notify.txt\" is a link, left alone."},
        {"", true, true, false, "home/notify.txt\" is a link, left alone."},
        {"rename@notify.txt:1:EIO", false, false, true, ".log\"! Error no 19: Input/output error."},
    };
    const std::string lost = "* The notify message was not delivered.";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.faults) + (c.link ? "link" : "") +
                     (c.dangling ? " to nowhere" : ""));
        Board board;
        board.announce = c.announce;
        const std::string target = board.root / "outside/target";
        if (c.link) {
            if (!c.dangling) write_file(target, "outside the board\r\n");
            std::filesystem::create_symlink(target, board.home + "/notify.txt");
        }
        RunResult r = board.go(c.faults);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, kLevel2)) << r.output;
        const std::string log = read_file(board.home + "/kavrin.log");
        for (const std::string& text : {std::string(c.report), lost}) {
            EXPECT_TRUE(holds_report(r.output, text)) << r.output;
            EXPECT_TRUE(holds_report(log, text)) << log;
        }
        EXPECT_TRUE(contains(log, kLevel2)) << log;
        if (c.link) {
            EXPECT_TRUE(testutil::is_symlink(board.home + "/notify.txt"));
            EXPECT_EQ(file_exists(target), !c.dangling);
            if (!c.dangling) {
                EXPECT_EQ(read_file(target), "outside the board\r\n");
            }
        } else {
            EXPECT_FALSE(file_exists(board.home + "/notify.txt"));
        }
    }
}
