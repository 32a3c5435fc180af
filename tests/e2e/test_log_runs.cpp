// Whole runs and the files they append to or create: the log, cfgerror.log, the text
// message, DESCRIPT.ION, the trash directory's "files.bbs" and the *.MSG files. A
// symbolic link in the place of one of them is never written through; a log that
// fails a write is reported once and the run ends as a failed one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::count_of;
using testutil::dos_text;
using testutil::file_exists;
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

    bool announce = true;  // NEW.ZIP is new and announced
};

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
                EXPECT_TRUE(contains(squeezed(r.output), squeezed(c.report))) << r.output;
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
// what was lost. The first write of the log is its banner: a run whose banner cannot
// be written ends there.
TEST(LogRuns, AFailedWriteOfALogIsReportedOnceAndFailsTheRun) {
    struct Case {
        const char* faults;
        const char* log;      // below the root, up to the process number in its name
        const char* error;    // the error's text in the report
        const char* summary;  // empty: the run ends at once
        bool announce = true;
    } cases[] = {
        {"write@kavrin.log:2:ENOSPC:999", "home/kavrin.log", "No space left on device.",
         "line(s) not written to the log."},
        {"write@kavrin.log:4:EDQUOT", "home/kavrin.log", "Disk quota exceeded.",
         "1 line(s) not written to the log."},
        {"write@kavrin.log:1:ENOSPC:999", "home/kavrin.log", "No space left on device.", ""},
        // Without a new file, the notify log takes the first three writes of the
        // work directory: the area's three notes.
        {"write@temp.000:1:ENOSPC:3", "tmp/temp.000/not", "No space left on device.",
         "3 line(s) not written to the notify log.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Board board;
        board.announce = c.announce;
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
    }
}
