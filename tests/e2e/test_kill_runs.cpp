// Runs that announce into a *.MSG directory, a Hudson base and a Squish area and are
// killed (SIGKILL) at a chosen open, write, fsync or rename, each followed by a run
// that finds what the killed one left behind. Whatever the point of the kill, every
// new file is announced once: in one base at least, and in no base twice - unless the
// kill cut a message off between its parts, whose files then go out again whole. The
// kill points are drawn from a fixed seed, so every run of the test tries the same
// ones.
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

// The uploads of a board whose messages fit one part, and the further ones of a board
// whose messages take several.
const std::vector<std::string> kNewFiles = {"NEW1.ZIP", "NEW2.ZIP"};
const std::vector<std::string> kMoreNewFiles = {"NEW3.ZIP",  "NEW4.ZIP",  "NEW5.ZIP",  "NEW6.ZIP",
                                                "NEW7.ZIP",  "NEW8.ZIP",  "NEW9.ZIP",  "NEW10.ZIP",
                                                "NEW11.ZIP", "NEW12.ZIP", "NEW13.ZIP", "NEW14.ZIP",
                                                "NEW15.ZIP", "NEW16.ZIP", "NEW17.ZIP", "NEW18.ZIP"};

// The messages of one base and how many postings they make: a message of several parts
// has a SPLIT line with its part and the number of parts ("02/03"). A posting cut off
// between its parts (its run killed) has its first part in the base but not its last.
struct Postings {
    std::vector<std::string> texts;
    unsigned begun = 0;
    unsigned completed = 0;

    void add(const std::string& text, const std::vector<std::string>& control) {
        texts.push_back(text);
        unsigned part = 1, parts = 1;
        for (const std::string& line : control) {
            const size_t split = line.find("SPLIT:");
            const size_t end = line.find(" +++", split);
            if (split != std::string::npos && end != std::string::npos && end >= 5)
                std::sscanf(line.c_str() + end - 5, "%2u/%2u", &part, &parts);
        }
        begun += part == 1 ? 1 : 0;
        completed += part == parts ? 1 : 0;
    }
    bool cut_off() const { return begun > completed; }
    unsigned naming(const std::string& file) const {
        unsigned n = 0;
        for (const std::string& text : texts) n += contains(text, file) ? 1 : 0;
        return n;
    }
};

// A QuickBBS board of one area, recorded by an earlier run, with two uploads: one
// listed in the area file, one only on disk. A board of long messages has a long
// message header, sixteen more uploads with long descriptions and the smallest
// MSGMAXLEN, so that each message is posted in three parts.
struct Board : testutil::ProgramHome {
    explicit Board(const std::string& types, bool long_messages = false) {
        const std::string dir = root / "files/util";
        testutil::make_dirs(dir);
        testutil::make_dirs(root / "netmail");
        testutil::make_dirs(root / "hudson");
        std::string area = "OLD.ZIP Was here before\r\nNEW1.ZIP The first\r\n";
        std::vector<std::string> names = {"OLD.ZIP", "NEW1.ZIP", "NEW2.ZIP"};
        if (long_messages) {
            for (const std::string& name : kMoreNewFiles) {
                area += name + " A long description of " + name + ":";
                for (int word = 0; word < 25; ++word) area += " more text";
                area += "\r\n";
                names.push_back(name);
            }
        }
        for (const std::string& name : names) write_file(dir + "/" + name, std::string(1000, 'x'));
        write_file(dir + "/FILES.BBS", area);
        write_file(root / "board/flsearch.ctl", dir + " 10 Utilities\r\n");
        write_file(home + "/kavrin.old", "OLD      ZIP  1\r\n");
        std::string head = "NEW FILES\r\n";
        for (int line = 0; line < (long_messages ? 8 : 0); ++line)
            head += "A header line that fills the first part of the message, line " +
                    std::to_string(line) + "\r\n";
        write_file(home + "/msghead.txt", head);
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH " + root / "board" +
                       "\nTEXTWINDOW NO\nBBSADDRESS 2:240/5\n"
                       "[MAINTENANCE]\nUPDATEAREAFILE YES\nADDNEWFILES YES\n"
                       "IGNOREFILE files.bbs,filesbbs.bak\n"
                       "[ANNOUNCE]\nMINFILES 1\nANNOUNCEMISSING YES\nMSGTYPE " +
                       types + (long_messages ? "\nMSGMAXLEN 1" : "") + "\nECHOPATH " +
                       root / "hudson" + "\n[NETMAIL]\nNETPATH " + root / "netmail" +
                       "\n[ECHOMAIL]\nBOARD 3\n" + "[SQUISH]\nSQUISHPATH " + root / "squ" + "\n");
    }

    RunResult go(const std::string& faults) {
        return run(KAVRIN_EXE, {},
                   {"TMPDIR", "KAVRIN_NOW=733968000", "KAVRIN_FAULT=" + faults,
                    "ASAN_OPTIONS=exitcode=99", "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
    }

    // The postings found in the three bases: *.MSG directory, Hudson, Squish.
    std::vector<Postings> bases() const {
        std::vector<Postings> found(3);
        for (const msgread::Message& m : msgread::read_msg_dir(root / "netmail").messages)
            found[0].add(m.text, m.control);
        for (const testutil::HudsonMessage& m :
             testutil::read_hudson_base(root / "hudson").messages)
            found[1].add(m.text, {m.text});
        for (const msgread::Message& m : msgread::read_squish(root / "squ").messages)
            found[2].add(m.text, m.control);
        return found;
    }
};

// The trials a run of the test makes; KAVRIN_KILL_TRIALS sets another number (the
// 200-trial run of the documentation).
int trials() {
    const char* text = std::getenv("KAVRIN_KILL_TRIALS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 30;
}

// Kill points: a call, the file it is about, and how many such calls a run makes at
// most; `base` names the MSGTYPE word the file belongs to.
struct Point {
    const char* call;
    unsigned most;
    const char* base;
};

// The old files list's line of an announced file of area 1.
std::string announced_line(const std::string& file) {
    std::string name = file.substr(0, file.find('.'));
    name.resize(9, ' ');
    return name + file.substr(file.find('.') + 1) + " R 1";
}

// Kills runs at points drawn from `seed`, each followed by a run that finds what the
// killed one left behind. Every new file is announced: in one base at least, and in
// no base twice unless that base holds a message cut off between its parts (whose
// files went out again whole with the next run).
void kill_trials(bool long_messages, const std::vector<Point>& points, uint32_t seed) {
    // The base posted into first is the one whose posting may be under way at the
    // kill: once one message is posted, the files count as carried.
    const char* const types[] = {"FIDO,ECHO,SQUISH", "ECHO,SQUISH", "SQUISH"};
    std::vector<std::string> files = kNewFiles;
    if (long_messages) files.insert(files.end(), kMoreNewFiles.begin(), kMoreNewFiles.end());
    std::mt19937 draw(seed);
    const int count = trials();
    int kills = 0;
    int cut_off = 0;
    for (int trial = 0; trial < count; ++trial) {
        const std::string type = types[draw() % 3];
        const Point* point = nullptr;
        while (point == nullptr || !contains(type, point->base))
            point = &points[draw() % points.size()];
        const std::string faults =
            std::string(point->call) + ":" + std::to_string(1 + draw() % point->most) + ":KILL";
        SCOPED_TRACE("trial " + std::to_string(trial) + ": MSGTYPE " + type + ", " + faults);
        Board board(type, long_messages);
        RunResult killed = board.go(faults);
        if (killed.exit_code == 128 + 9) ++kills;
        RunResult next = board.go("");
        ASSERT_NE(next.exit_code, 99) << next.output;
        ASSERT_NE(next.exit_code, 3) << next.output;
        const std::vector<Postings> bases = board.bases();
        for (const Postings& base : bases) cut_off += base.cut_off() ? 1 : 0;
        const std::string list = read_file(board.home + "/kavrin.old");
        for (const std::string& file : files) {
            unsigned total = 0;
            for (const Postings& base : bases) {
                const unsigned n = base.naming(file);
                total += n;
                if (n > 1) {
                    EXPECT_TRUE(n == 2 && base.cut_off()) << file << " posted " << n << " times\n"
                                                          << killed.output << next.output;
                }
            }
            EXPECT_GE(total, 1u) << file << " never posted\n" << killed.output << next.output;
            EXPECT_TRUE(contains(list, announced_line(file))) << file << "\n" << list;
        }
        if (::testing::Test::HasFailure()) break;
    }
    // Most kill points are met; some lie past the end of the run.
    std::printf("%d of %d runs killed, %d messages cut off between parts\n", kills, count, cut_off);
    EXPECT_GT(kills, count / 2);
    if (long_messages) {
        EXPECT_GT(cut_off, 0);
    }
}

}  // namespace

TEST(KillRuns, NoAnnouncementIsLostOrPostedTwice) {
    kill_trials(false,
                {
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
                },
                20260421);
}

// Messages of three parts each: kills fall between the parts too. A message cut off
// there does not count as posted, so that its files go out again whole.
TEST(KillRuns, AMessageCutOffBetweenPartsLosesNoAnnouncement) {
    kill_trials(true,
                {
                    {"write@kavrin.pst", 5, ""},
                    {"rename@kavrin.pst", 5, ""},
                    {"open@netmail", 4, "FIDO"},
                    {"write@netmail", 3, "FIDO"},
                    {"fsync@netmail", 3, "FIDO"},
                    {"open@msginfo.bbs", 3, "ECHO"},
                    {"write@msgtxt.bbs", 3, "ECHO"},
                    {"write@msghdr.bbs", 3, "ECHO"},
                    {"write@msginfo.bbs", 3, "ECHO"},
                    {"fsync@msginfo.bbs", 3, "ECHO"},
                    {"write@squ.sqd", 10, "SQUISH"},
                    {"write@squ.sqi", 3, "SQUISH"},
                    {"fsync@squ.sqd", 6, "SQUISH"},
                    {"write", 80, ""},
                    {"rename", 8, ""},
                },
                20261216);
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
        const std::vector<Postings> bases = board.bases();
        for (const std::string& file : kNewFiles)
            for (const Postings& base : bases) EXPECT_EQ(base.naming(file), 1u) << file;
        const std::string list = read_file(board.home + "/kavrin.old");
        EXPECT_TRUE(contains(list, "NEW1     ZIP R 1") && contains(list, "NEW2     ZIP R 1"))
            << list;
        EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
    }
}

// A run whose old files list failed leaves its record. A next run that cannot read the
// area of the files it carried keeps their keys on record for the run that reads that
// area again, which then posts nothing twice.
TEST(KillRuns, ARecordOutlivesARunThatCannotReadItsArea) {
    Board board("FIDO,ECHO,SQUISH");
    const std::string docs = board.root / "files/docs";
    testutil::make_dirs(docs);
    write_file(docs + "/DOC.ZIP", std::string(1000, 'x'));
    write_file(docs + "/FILES.BBS", "DOC.ZIP A document\r\n");
    write_file(board.root / "board/flsearch.ctl",
               read_file(board.root / "board/flsearch.ctl") + docs + " 10 Documents\r\n");
    RunResult r = board.go("rename@kavrin.old:1:EACCES");
    EXPECT_EQ(r.exit_code, 2) << r.output;
    r = board.go("open@files.bbs:1:EACCES");  // the first area cannot be read
    EXPECT_EQ(r.exit_code, 2) << r.output;
    r = board.go("");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    for (const char* file : {"NEW1.ZIP", "NEW2.ZIP", "DOC.ZIP"})
        for (const Postings& base : board.bases()) EXPECT_EQ(base.naming(file), 1u) << file;
    const std::string list = read_file(board.home + "/kavrin.old");
    EXPECT_TRUE(contains(list, "NEW1     ZIP R 1") && contains(list, "NEW2     ZIP R 1") &&
                contains(list, "DOC      ZIP R 2"))
        << list;
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
}
