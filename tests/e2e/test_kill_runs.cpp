// Runs that announce into a *.MSG directory, a Hudson base and a Squish area and are
// killed (SIGKILL) at a chosen open, write, fsync or rename, each followed by a run
// that finds what the killed one left behind. Whatever the point of the kill, every
// new file is announced once: in no base twice, and in one at least. The kill points
// are drawn from a fixed seed, so every run of the test tries the same ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

const char* const kNewFiles[] = {"NEW1.ZIP", "NEW2.ZIP"};

// A QuickBBS board of one area, recorded by an earlier run, with two uploads: one
// listed in the area file, one only on disk.
struct Board : testutil::ProgramHome {
    explicit Board(const std::string& types) {
        const std::string dir = root / "files/util";
        testutil::make_dirs(dir);
        testutil::make_dirs(root / "netmail");
        testutil::make_dirs(root / "hudson");
        for (const char* name : {"OLD.ZIP", "NEW1.ZIP", "NEW2.ZIP"})
            write_file(dir + "/" + name, std::string(1000, 'x'));
        write_file(dir + "/FILES.BBS", "OLD.ZIP Was here before\r\nNEW1.ZIP The first\r\n");
        write_file(root / "board/flsearch.ctl", dir + " 10 Utilities\r\n");
        write_file(home + "/kavrin.old", "OLD      ZIP  1\r\n");
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH " + root / "board" +
                       "\nTEXTWINDOW NO\nBBSADDRESS 2:240/5\n"
                       "[MAINTENANCE]\nUPDATEAREAFILE YES\nADDNEWFILES YES\n"
                       "IGNOREFILE files.bbs,filesbbs.bak\n"
                       "[ANNOUNCE]\nMINFILES 1\nANNOUNCEMISSING YES\nMSGTYPE " +
                       types + "\nECHOPATH " + root / "hudson" + "\n[NETMAIL]\nNETPATH " +
                       root / "netmail" + "\n[ECHOMAIL]\nBOARD 3\n" + "[SQUISH]\nSQUISHPATH " +
                       root / "squ" + "\n");
    }

    RunResult go(const std::string& faults) {
        return run(KAVRIN_EXE, {},
                   {"TMPDIR", "KAVRIN_NOW=733968000", "KAVRIN_FAULT=" + faults,
                    "ASAN_OPTIONS=exitcode=99", "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
    }

    // The messages of each base that name `file`.
    std::vector<unsigned> carrying(const std::string& file) const {
        unsigned msg_dir = 0, hudson = 0, squish = 0;
        for (const msgread::Message& m : msgread::read_msg_dir(root / "netmail").messages)
            msg_dir += contains(m.text, file) ? 1 : 0;
        for (const testutil::HudsonMessage& m :
             testutil::read_hudson_base(root / "hudson").messages)
            hudson += contains(m.text, file) ? 1 : 0;
        for (const msgread::Message& m : msgread::read_squish(root / "squ").messages)
            squish += contains(m.text, file) ? 1 : 0;
        return {msg_dir, hudson, squish};
    }
};

// The trials a run of the test makes; KAVRIN_KILL_TRIALS sets another number (the
// 200-trial run of the documentation).
int trials() {
    const char* text = std::getenv("KAVRIN_KILL_TRIALS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 30;
}

}  // namespace

TEST(KillRuns, NoAnnouncementIsLostOrPostedTwice) {
    // The base posted into first is the one whose posting may be under way at the
    // kill: once one message is posted, the files count as carried.
    const char* const types[] = {"FIDO,ECHO,SQUISH", "ECHO,SQUISH", "SQUISH"};
    // Kill points: a call, the file it is about, and how many such calls a run makes
    // at most; `base` names the MSGTYPE word the file belongs to.
    struct Point {
        const char* call;
        unsigned most;
        const char* base;
    } const points[] = {
        {"open@kavrin.pst", 4, ""},
        {"write@kavrin.pst", 4, ""},
        {"fsync@kavrin.pst", 4, ""},
        {"rename@kavrin.pst", 4, ""},
        {"open@kavrin.old", 2, ""},
        {"write@kavrin.old", 1, ""},
        {"fsync@kavrin.old", 1, ""},
        {"rename@kavrin.old", 1, ""},
        {"write@files.bbs", 1, ""},
        {"rename@files.bbs", 1, ""},
        {"open@netmail", 2, "FIDO"},
        {"write@netmail", 1, "FIDO"},
        {"open@msginfo.bbs", 1, "ECHO"},
        {"open@msghdr.bbs", 1, "ECHO"},
        {"write@msgtxt.bbs", 1, "ECHO"},
        {"write@msghdr.bbs", 1, "ECHO"},
        {"write@msgtoidx.bbs", 1, "ECHO"},
        {"write@msgidx.bbs", 1, "ECHO"},
        {"write@msginfo.bbs", 1, "ECHO"},
        {"open@squ.sqd", 2, "SQUISH"},
        {"write@squ.sqd", 4, "SQUISH"},
        {"write@squ.sqi", 1, "SQUISH"},
        {"open", 60, ""},
        {"write", 60, ""},
        {"fsync", 6, ""},
        {"rename", 6, ""},
    };
    std::mt19937 draw(20260421);
    const int count = trials();
    int kills = 0;
    for (int trial = 0; trial < count; ++trial) {
        const std::string type = types[draw() % 3];
        const Point* point = nullptr;
        while (point == nullptr || !contains(type, point->base))
            point = &points[draw() % (sizeof points / sizeof points[0])];
        const std::string faults =
            std::string(point->call) + ":" + std::to_string(1 + draw() % point->most) + ":KILL";
        SCOPED_TRACE("trial " + std::to_string(trial) + ": MSGTYPE " + type + ", " + faults);
        Board board(type);
        RunResult killed = board.go(faults);
        if (killed.exit_code == 128 + 9) ++kills;
        RunResult next = board.go("");
        ASSERT_NE(next.exit_code, 99) << next.output;
        ASSERT_NE(next.exit_code, 3) << next.output;
        const std::string list = read_file(board.home + "/kavrin.old");
        for (const char* file : kNewFiles) {
            const std::vector<unsigned> bases = board.carrying(file);
            unsigned total = 0;
            for (unsigned n : bases) {
                EXPECT_LE(n, 1u) << file << " posted twice\n" << killed.output << next.output;
                total += n;
            }
            EXPECT_GE(total, 1u) << file << " never posted\n" << killed.output << next.output;
        }
        EXPECT_TRUE(contains(list, "NEW1     ZIP R 1") && contains(list, "NEW2     ZIP R 1"))
            << list;
        if (HasFailure()) break;
    }
    // Most kill points are met; some lie past the end of the run.
    std::printf("%d of %d runs killed\n", kills, count);
    EXPECT_GT(kills, count / 2);
}

// A run whose old files list cannot be written ends with level 2; the next run knows
// what it posted and posts nothing again.
TEST(KillRuns, AFailedWriteOfTheOldFilesListPostsNothingTwice) {
    for (const char* faults : {"rename@kavrin.old:1:EACCES", "write@kavrin.old:1:ENOSPC"}) {
        SCOPED_TRACE(faults);
        Board board("FIDO,ECHO,SQUISH");
        RunResult r = board.go(faults);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_EQ(read_file(board.home + "/kavrin.old"), "OLD      ZIP  1\r\n");
        r = board.go("");
        EXPECT_EQ(r.exit_code, 1) << r.output;
        for (const char* file : kNewFiles)
            EXPECT_EQ(board.carrying(file), (std::vector<unsigned>{1, 1, 1})) << file;
        const std::string list = read_file(board.home + "/kavrin.old");
        EXPECT_TRUE(contains(list, "NEW1     ZIP R 1") && contains(list, "NEW2     ZIP R 1"))
            << list;
        EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
    }
}
