// Runs that announce into a *.MSG directory, a Hudson base and a Squish area and are
// killed (SIGKILL) or fail at a chosen open, write, fsync or rename, each followed by a
// run that finds what the first one left behind. Whatever the point of the kill, every
// base ends with each new file's announcement exactly once, in whole messages: the
// next run takes back a posting the kill cut off and posts what a base still owes,
// into that base alone. The random kill points are drawn from a fixed seed, so every
// run of the test tries the same ones. And posting records that do not fit the
// configuration or the bases, refused without changing a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/announceboard.h"
#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::read_file;
using testutil::RunResult;
using testutil::squeezed;
using testutil::write_file;
using namespace announceboard;

namespace {

// The trials a run of the test makes; KAVRIN_KILL_TRIALS sets another number (the
// 200-trial run of bench/kill_trials.sh).
int trials() {
    const char* text = std::getenv("KAVRIN_KILL_TRIALS");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 30;
}

// The seed the kill points are drawn from: the test's own, or KAVRIN_KILL_SEED's.
uint32_t trial_seed(uint32_t own) {
    const char* text = std::getenv("KAVRIN_KILL_SEED");
    return text != nullptr && *text != '\0' ? uint32_t(std::strtoul(text, nullptr, 10)) : own;
}

// Kill points: a call, the file it is about, and how many such calls a run makes at
// most; `base` names the MSGTYPE word the file belongs to.
struct Point {
    const char* call;
    unsigned most;
    const char* base;
};

// Kills runs at points drawn from `seed`, each followed by a run that finds what the
// killed one left behind. Every new file is then announced exactly once in every base
// the board posts into, in whole messages, no base is torn, refused or miscounted, and
// the old files list marks each file announced. Messages of several parts go into all
// three bases at once.
void kill_trials(bool long_messages, const std::vector<Point>& points, uint32_t seed) {
    const char* const types[] = {"FIDO,ECHO,SQUISH", "ECHO,SQUISH", "SQUISH"};
    std::mt19937 draw(trial_seed(seed));
    const int count = trials();
    int kills = 0;
    int cut_off = 0;
    for (int trial = 0; trial < count; ++trial) {
        const std::string type = long_messages ? types[0] : types[draw() % 3];
        const Point* point = nullptr;
        while (point == nullptr || !contains(type, point->base))
            point = &points[draw() % points.size()];
        const std::string faults =
            std::string(point->call) + ":" + std::to_string(1 + draw() % point->most) + ":KILL";
        SCOPED_TRACE("trial " + std::to_string(trial) + ": MSGTYPE " + type + ", " + faults);
        Board board(type, long_messages);
        RunResult killed = board.go(faults);
        if (killed.exit_code == 128 + 9) ++kills;
        const bool was_cut_off = [&board] {
            for (const Postings& base : board.bases()) {
                if (base.cut_off()) return true;
            }
            return false;
        }();
        cut_off += was_cut_off ? 1 : 0;
        RunResult next = board.go("");
        ASSERT_NE(next.exit_code, 99) << next.output;
        ASSERT_NE(next.exit_code, 3) << next.output;
        EXPECT_FALSE(contains(next.output, "wrong size")) << next.output;
        EXPECT_EQ(settled_problems(board, type), "") << killed.output << next.output;
        if (::testing::Test::HasFailure()) break;
    }
    // Most kill points are met; some lie past the end of the run.
    std::printf("%d of %d runs killed, %d left a message cut off between its parts\n", kills, count,
                cut_off);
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

// Messages of three parts each into all three bases: kills fall between the parts
// too. The parts a cut-off posting wrote are taken back, and the message goes out
// again whole.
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

// A run that reads no area at all (its one area file cannot be opened) still posts what
// an earlier run owes to a base and records it as posted before it ends at the missing
// work list, which leaves the old files list as it was: the next run posts nothing twice.
TEST(KillRuns, ARunThatReadsNoAreaPaysWhatIsOwedOnce) {
    Board board("FIDO,ECHO,SQUISH");
    RunResult r = board.go("write@squ.sqd:1:ENOSPC");  // the Squish area owes the text
    ASSERT_EQ(r.exit_code, 2) << r.output;
    const std::string list = read_file(board.home + "/kavrin.old");
    r = board.go("open@files.bbs:1:EACCES:999");
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_EQ(board.bases()[2].naming(kNewFiles[0]), 1u) << r.output;
    EXPECT_EQ(read_file(board.home + "/kavrin.old"), list);
    r = board.go("");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    for (const std::string& file : kNewFiles)
        for (const Postings& base : board.bases()) EXPECT_EQ(base.naming(file), 1u) << file;
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
}

namespace {

// Kills or failures at the calls `from` to `to` of `rule` ("#" stands for the call's
// number), each in a run on a board of its own followed by a clean run and one more.
// After the clean run every base holds each new file's announcement exactly once, in
// whole messages; no base is refused, torn or miscounted; the old files list marks
// every file announced. The run after it finds nothing to post and leaves no record.
struct Row {
    const char* rule;
    unsigned from, to;
};
void fault_rows(bool long_messages, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        for (unsigned call = row.from; call <= row.to; ++call) {
            std::string faults = row.rule;
            faults.replace(faults.find('#'), 1, std::to_string(call));
            SCOPED_TRACE(faults);
            Board board("FIDO,ECHO,SQUISH", long_messages);
            const RunResult failed = board.go(faults);
            ASSERT_NE(failed.exit_code, 99) << failed.output;
            const RunResult next = board.go("");
            ASSERT_NE(next.exit_code, 99) << next.output;
            EXPECT_TRUE(next.exit_code == 0 || next.exit_code == 1) << next.output;
            EXPECT_FALSE(contains(next.output, "wrong size")) << next.output;
            EXPECT_EQ(settled_problems(board, "FIDO,ECHO,SQUISH"), "")
                << failed.output << next.output;

            const auto settled = announcement_files(board);
            const RunResult last = board.go("");
            EXPECT_EQ(last.exit_code, 1) << last.output;
            auto after = announcement_files(board);
            EXPECT_EQ(after.erase("home/kavrin.old"), 1u);
            auto expected = settled;
            expected.erase("home/kavrin.old");
            EXPECT_EQ(after, expected);
            for (const auto& [name, contents] : after)
                EXPECT_EQ(name.rfind("home/", 0), std::string::npos) << name;
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace

// A full disk on one base, a kill between two bases, a kill inside a Hudson write and
// one before msginfo.bbs counts the message: the base that did not get the
// announcement gets it from the next run, and only that base.
TEST(KillRuns, EachBaseGetsEachAnnouncementOnceAfterAFailureOrAKill) {
    fault_rows(false, {
                          {"write@squ.sqd:#:ENOSPC", 1, 2},
                          {"write@msgtxt.bbs:#:ENOSPC", 1, 1},
                          {"fsync@netmail:#:EIO", 1, 1},
                          {"open@msginfo.bbs:#:KILL", 1, 1},
                          {"write@msgidx.bbs:#:KILL", 1, 1},
                          {"write@msginfo.bbs:#:KILL", 1, 1},
                          {"open@squ.sqd:#:KILL", 1, 1},
                          {"rename@kavrin.pst:#:KILL", 1, 8},
                      });
}

// Messages of three parts, killed between and inside their parts in each base: the
// next run takes back the parts the cut-off posting wrote and posts the message whole.
TEST(KillRuns, AMessageCutOffBetweenItsPartsEndsUpOnceAndWhole) {
    fault_rows(true, {
                         {"write@netmail:#:KILL", 1, 3},
                         {"write@msgtxt.bbs:#:KILL", 2, 3},
                         {"write@msgidx.bbs:#:KILL", 2, 2},
                         {"write@msginfo.bbs:#:KILL", 2, 3},
                         {"write@squ.sqd:#:KILL", 3, 9},
                     });
}

// Messages of three parts whose later part cannot be written: the posting takes back
// its earlier parts, and the next run posts the message whole into that base.
TEST(KillRuns, AMessageGivenUpBetweenItsPartsEndsUpOnceAndWhole) {
    fault_rows(true, {
                         {"write@netmail:#:ENOSPC", 2, 3},
                         {"write@msghdr.bbs:#:ENOSPC", 2, 3},
                         {"write@squ.sqd:#:ENOSPC", 4, 8},
                     });
}

// A posting record that names a base its definition does not post into, gives a mark
// of another kind of base, holds a line of no record, or cannot be read is refused with
// a report naming it: the run makes no messages, writes no old files list, changes no
// base, leaves the record as it is, and ends with level 2.
TEST(KillRuns, ARecordThatDoesNotFitIsRefusedAndChangesNothing) {
    using Spoil = std::string (*)(const std::string& record, const Board& board);
    // The lines of a record from "U" on: the posting under way and its mark.
    struct Case {
        const char* what;
        Spoil spoil;  // gives the record to write; empty: a directory in its place
        const char* report;
    } cases[] = {
        {"a base that is not its definition's",
         [](const std::string& record, const Board&) {
             std::string spoilt = record;
             const size_t at = spoilt.find("hudson", spoilt.find("\nU "));
             return spoilt.replace(at, 6, "elsewhere");
         },
         "which is not the base of its message definition."},
        {"a mark of another kind of base",
         [](const std::string& record, const Board&) {
             // M parts serial count size...: two sizes, as a Squish area's, for the
             // Hudson base's four.
             std::string spoilt = record;
             size_t at = spoilt.find("\nM ");
             for (int word = 0; word < 3; ++word) at = spoilt.find(' ', at + 1);
             size_t end = at;
             for (int word = 0; word < 5; ++word) end = spoilt.find(' ', end + 1);
             return spoilt.replace(at + 1, end - at - 1, "2 0 0");
         },
         "gives a mark of no posting into"},
        {"a line of no record",
         [](const std::string& record, const Board&) { return record + "X what\n"; }, ": line"},
        {"more part texts than parts",
         [](const std::string& record, const Board&) {
             // S length:checksum..., one for each part.
             std::string spoilt = record;
             return spoilt.insert(spoilt.find('\n', spoilt.find("\nS ") + 1), " 12:0000abcd");
         },
         ": line"},
        {"a directory", nullptr, "Can't open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board("FIDO,ECHO,SQUISH");
        // The kill leaves a record with the Hudson posting under way.
        ASSERT_EQ(board.go("write@msgtxt.bbs:1:KILL").exit_code, 128 + 9);
        const std::string record_path = board.home + "/kavrin.pst";
        const std::string record = read_file(record_path);
        ASSERT_TRUE(contains(record, "\nU ") && contains(record, "\nM ")) << record;
        if (c.spoil) {
            write_file(record_path, c.spoil(record, board));
        } else {
            std::remove(record_path.c_str());
            testutil::make_dirs(record_path);
        }
        const auto before = announcement_files(board);
        const RunResult r = board.go("");
        EXPECT_EQ(r.exit_code, 2) << r.output;
        const std::string log = squeezed(read_file(board.home + "/kavrin.log"));
        EXPECT_TRUE(contains(log, squeezed("\"" + record_path + "\""))) << log;
        EXPECT_TRUE(contains(log, squeezed(c.report))) << log;
        EXPECT_TRUE(contains(log, squeezed("Posting record \"" + record_path +
                                           "\" left as it is: no messages are made")))
            << log;
        EXPECT_EQ(announcement_files(board), before);
    }
}
