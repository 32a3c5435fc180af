// Runs whose disk fails twice in a row or for good, at an open, read, write or fsync of
// any file of the three message bases, each followed by two clean runs: a posting whose
// take-back failed too stays on record with its mark, no base is posted into before
// the next run has taken it back, and in the end every base holds each announcement
// exactly once, in whole messages, counted right, and none is refused. And runs killed
// in the middle of a posting after which another program writes into the same base: the
// next run takes back the cut-off posting's own messages wherever they stand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/announceboard.h"
#include "support/foreignwrite.h"
#include "support/hudsonread.h"
#include "support/program_home.h"
#include "support/testutil.h"

using announceboard::Board;
using announceboard::settled_problems;
using testutil::contains;
using testutil::holds_report;
using testutil::read_file;
using testutil::RunResult;

namespace {

// The files of the three bases a fault rule names: any file of the *.MSG directory,
// the five files of the Hudson base, the two of the Squish area.
const char* const kBaseFiles[] = {"netmail",     "msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs",
                                  "msginfo.bbs", "msgtxt.bbs", "squ.sqd",    "squ.sqi"};

// The calls of each kind tried per file: the test command tries the first ones,
// bench/double_fault_trials.sh as many as KAVRIN_DOUBLE_FAULT_CALLS asks.
unsigned calls() {
    const char* text = std::getenv("KAVRIN_DOUBLE_FAULT_CALLS");
    return text != nullptr && std::atoi(text) > 0 ? unsigned(std::atoi(text)) : 1;
}

// Two clean runs on a board that posts into the bases of `types` (MSGTYPE words): the
// second finds nothing left to post, and the bases are settled. `before`: the output of
// the runs before them, shown with a failure.
std::pair<RunResult, RunResult> two_clean_runs(const Board& board, const std::string& types,
                                               const std::string& before) {
    const RunResult first = board.go("");
    const RunResult second = board.go("");
    EXPECT_EQ(second.exit_code, 1) << before << first.output << second.output;
    EXPECT_EQ(settled_problems(board, types), "") << before << first.output << second.output;
    return {first, second};
}

// The bases every board of these trials posts into.
const std::string kAllTypes = "FIDO,ECHO,SQUISH";

// Two clean runs after the run `faulty` on `board`. After them the bases are settled,
// none was refused, the record is gone, and the second clean run found nothing left to
// post.
void settle_after(const Board& board, const RunResult& faulty) {
    EXPECT_NE(faulty.exit_code, 99) << faulty.output;
    const auto [first, second] = two_clean_runs(board, kAllTypes, faulty.output);
    for (const RunResult* clean : {&first, &second}) {
        EXPECT_NE(clean->exit_code, 99) << clean->output;
        EXPECT_FALSE(contains(clean->output, "wrong size")) << faulty.output << clean->output;
        EXPECT_FALSE(contains(clean->output, "defective")) << faulty.output << clean->output;
    }
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
}

// A run with the fault rules `fault`, then two clean runs that settle the bases.
// Whether the failing run ended with level 2.
bool fault_then_clean_runs(const std::string& fault) {
    SCOPED_TRACE(fault);
    Board board(kAllTypes, true);
    const RunResult faulty = board.go(fault);
    settle_after(board, faulty);
    return faulty.exit_code == 2;
}

// Every file of every base, each call of `op` up to calls(), the fault failing twice in
// a row and for the rest of the run, each followed by two clean runs.
void double_faults(const char* op) {
    unsigned runs = 0, failed = 0;
    for (const char* file : kBaseFiles) {
        for (unsigned call = 1; call <= calls(); ++call) {
            for (unsigned times : {2u, 999u}) {
                const std::string fault = std::string(op) + "@" + file + ":" +
                                          std::to_string(call) + ":EIO:" + std::to_string(times);
                ++runs;
                failed += fault_then_clean_runs(fault) ? 1 : 0;
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    std::printf("%u runs with a double fault, %u of them ended with level 2\n", runs, failed);
}

// The files of one kind of base, by the MSGTYPE word of the base, and the kinds of
// call a posting into it and its take-back make on them, the two of the trial's first
// rows first: a run holds the Hudson base's and the Squish area's files open from the
// mark to the end of the take-back, while each part and each take-back of a *.MSG
// directory opens and removes files of its own.
struct BaseKind {
    const char* type;
    std::vector<const char*> files;
    std::vector<const char*> ops;
};
const BaseKind kMsgDirectory{"FIDO", {"netmail"}, {"write", "read", "remove", "fsync", "open"}};
const BaseKind kHudsonBase{
    "ECHO",
    {"msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs", "msgtxt.bbs"},
    {"fsync", "write", "read"}};
const BaseKind kSquishArea{"SQUISH", {"squ.sqd", "squ.sqi"}, {"fsync", "write", "read"}};

// The call of a file the posting fails at in the trial's first rows: the third, in a
// message of three parts one of the last part's for most files, so that the take-back
// has parts to take out.
constexpr unsigned kFirstRowsCall = 3;

// What one trial of failures in turn counted.
struct InTurn {
    unsigned runs = 0;        // failing runs, each followed by two clean runs
    unsigned take_backs = 0;  // of them with the take-back failing too
    unsigned level_two = 0;   // of them ending with level 2
};

// A posting into a base of `kind` that fails at one call of one file and at every later
// call of that kind to it, after which one call of a file of the base (another or the
// same) fails too (a write with a full disk, any other call with an I/O error): the
// steps that put the failed part right and the take-back meet both. Each run is
// followed by two clean runs. The trial's rows: every ordered pair of the base's files,
// each pair of kinds of call, the posting's call at each number it reaches, the second
// failure at each call the run reaches, both up to calls().
// The test command tries the first rows: the first two kinds of call, the posting
// failing at kFirstRowsCall, the second failure from the first call on.
InTurn failures_in_turn(const BaseKind& kind) {
    const bool whole = std::getenv("KAVRIN_DOUBLE_FAULT_CALLS") != nullptr;
    const size_t first_ops = whole ? kind.ops.size() : 1;
    const unsigned first_call = whole ? 1 : kFirstRowsCall;
    const unsigned last_call = whole ? calls() : kFirstRowsCall;
    // bench/double_fault_trials.sh runs the rows of each file the posting fails at side
    // by side.
    const char* only_file = std::getenv("KAVRIN_DOUBLE_FAULT_FILE");
    InTurn counted;
    for (const char* posting_file : kind.files) {
        if (only_file != nullptr && *only_file != 0 && std::string(only_file) != posting_file)
            continue;
        for (size_t first_op = 0; first_op < first_ops; ++first_op) {
            const std::string op = kind.ops[first_op];
            bool reached = true;
            for (unsigned call = first_call; call <= last_call && reached; ++call) {
                for (const char* take_back_file : kind.files) {
                    for (size_t then_op = whole ? 0 : 1; then_op < (whole ? kind.ops.size() : 2);
                         ++then_op) {
                        const std::string then_op_name = kind.ops[then_op];
                        // The rules of a row; with `kill`, the second ends the run instead
                        // of failing the call, which shows whether the run reaches it.
                        auto rules = [&](unsigned then_call, bool kill) {
                            return op + "@" + posting_file + ":" + std::to_string(call) +
                                   ":EIO:999>" + then_op_name + "@" + take_back_file + ":" +
                                   std::to_string(then_call) +
                                   (kill ? ":KILL" : then_op_name == "write" ? ":ENOSPC" : ":EIO");
                        };
                        for (unsigned then_call = 1; then_call <= calls(); ++then_call) {
                            // A second failure the run no longer reaches, nor one at a later
                            // call: the row is the one before.
                            if (then_call > 1) {
                                Board probe(kAllTypes, true);
                                if (probe.go(rules(then_call, true)).exit_code != 128 + 9) break;
                            }
                            SCOPED_TRACE(rules(then_call, false));
                            Board board(kAllTypes, true);
                            const RunResult faulty = board.go(rules(then_call, false));
                            // The posting makes fewer calls: no rule fails one, nor at
                            // a later call.
                            if (faulty.exit_code == 0) {
                                reached = false;
                                break;
                            }
                            settle_after(board, faulty);
                            ++counted.runs;
                            counted.level_two += faulty.exit_code == 2 ? 1 : 0;
                            counted.take_backs +=
                                holds_report(faulty.output, "stays on record") ? 1 : 0;
                            if (::testing::Test::HasFailure()) return counted;
                        }
                        if (!reached) break;
                    }
                    if (!reached) break;
                }
            }
        }
    }
    std::printf("%s%s%s: %u runs with a posting and its take-back failing in turn, %u of "
                "them with the take-back failing, %u ended with level 2\n",
                kind.type, only_file != nullptr && *only_file != 0 ? " " : "",
                only_file != nullptr ? only_file : "",
                counted.runs, counted.take_backs, counted.level_two);
    // The whole trial meets the take-back failing in each kind of base.
    if (whole) {
        EXPECT_GT(counted.take_backs, 0u) << kind.type;
    }
    return counted;
}

}  // namespace

// The double faults found so far: a part that fails and a take-back that fails after
// it, in each base: *.MSG, Hudson (msginfo.bbs counting a message that is not there,
// the index files cut part-way), Squish (the area left for good as "defective").
TEST(DoubleFaults, APostingAndItsTakeBackFailingLeaveEachAnnouncementOnce) {
    for (const char* fault : {"open@netmail:2:EIO:2", "fsync@msgtxt.bbs:5:EIO:2",
                              "fsync@msghdr.bbs:2:EIO:2", "write@squ.sqd:6:EIO:999"})
        fault_then_clean_runs(fault);
}

// A Hudson posting that fails at one file of the base and whose take-back then fails at
// another, found by the trial of such pairs: a header left without its text (the next
// posting's text landing in its blocks), index files left longer than msghdr.bbs (the
// base refused for its sizes on every later run).
TEST(DoubleFaults, AHudsonPostingAndItsTakeBackFailingAtTwoFilesLeaveEachAnnouncementOnce) {
    for (const char* faults : {
             "write@msghdr.bbs:3:ENOSPC,fsync@msgidx.bbs:2:EIO:999",
             "write@msgtxt.bbs:3:ENOSPC,fsync@msgidx.bbs:2:EIO:999",
             "write@msghdr.bbs:3:ENOSPC,fsync@msghdr.bbs:2:EIO:999",
             "write@msgtxt.bbs:3:ENOSPC,fsync@msginfo.bbs:2:EIO:999",
             "write@msghdr.bbs:3:ENOSPC,fsync@msgtoidx.bbs:2:EIO:999",
         })
        fault_then_clean_runs(faults);
}

// A posting that fails at one file of a base and whose take-back fails at another, in
// each kind of base: each announcement once in each base after two clean runs.
TEST(FailuresInTurn, InAMsgDirectory) {
    failures_in_turn(kMsgDirectory);
}

TEST(FailuresInTurn, InAHudsonBase) {
    failures_in_turn(kHudsonBase);
}

TEST(FailuresInTurn, InASquishArea) {
    failures_in_turn(kSquishArea);
}

TEST(DoubleFaults, AFailingOpenTwiceOrForGoodLeavesEachAnnouncementOnce) {
    double_faults("open");
}

TEST(DoubleFaults, AFailingReadTwiceOrForGoodLeavesEachAnnouncementOnce) {
    double_faults("read");
}

TEST(DoubleFaults, AFailingWriteTwiceOrForGoodLeavesEachAnnouncementOnce) {
    double_faults("write");
}

TEST(DoubleFaults, AFailingFsyncTwiceOrForGoodLeavesEachAnnouncementOnce) {
    double_faults("fsync");
}

// A cut-off posting whose take-back fails at start-up (a read error in msghdr.bbs)
// stays on record: the run posts nothing into that base, not even its own announcement
// of a new upload, ends with level 2 and says why; the next run takes the posting back
// and posts both announcements there once.
TEST(DoubleFaults, ABaseWaitingForATakeBackGetsNoPostingFromThatRun) {
    const std::string types = "FIDO,ECHO,SQUISH";
    Board board(types, true);
    ASSERT_EQ(board.go("write@msgtxt.bbs:2:KILL").exit_code, 128 + 9);
    ASSERT_TRUE(board.bases()[1].cut_off());
    const testutil::HudsonBase cut_off = testutil::read_hudson_base(board.root / "hudson");
    testutil::write_file(board.root / "files/util/LATE.ZIP", std::string(1000, 'x'));

    const RunResult failing = board.go("read@msghdr.bbs:1:EIO:999");
    EXPECT_EQ(failing.exit_code, 2) << failing.output;
    const std::string log = read_file(board.home + "/kavrin.log");
    EXPECT_TRUE(holds_report(log, "stays on record: the next run takes it back")) << log;
    EXPECT_TRUE(holds_report(log, "Not posted into \"" + board.root / "hudson")) << log;
    const testutil::HudsonBase untouched = testutil::read_hudson_base(board.root / "hudson");
    EXPECT_EQ(untouched.messages.size(), cut_off.messages.size());
    const std::string record = read_file(board.home + "/kavrin.pst");
    EXPECT_TRUE(record.rfind("U ", 0) == 0 || contains(record, "\nU ")) << record;
    EXPECT_EQ(board.bases()[2].naming("LATE.ZIP"), 1u);

    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 0) << next.output;
    EXPECT_EQ(settled_problems(board, types), "") << failing.output << next.output;
    for (const announceboard::Postings& base : board.bases())
        EXPECT_EQ(base.naming("LATE.ZIP"), 1u);
    EXPECT_EQ(board.go("").exit_code, 1);
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
}

namespace {

// Where a killed run leaves a posting of three parts cut off in one base, with the base
// as another program finds it: a rule that kills it, the MSGTYPE word of the base.
struct KillPoint {
    const char* rule;
    const char* type;
};

// Adds another program's message to the base of MSGTYPE `type`; false when that program
// finds the base in a state it leaves alone.
bool foreign_message(const Board& board, const std::string& type) {
    if (type == "FIDO") {
        foreignwrite::add_msg_file(board.root / "netmail");
        return true;
    }
    if (type == "ECHO") return foreignwrite::add_hudson_message(board.root / "hudson");
    return foreignwrite::add_squish_message(board.root / "squ");
}

// The live messages of the base of `type` that carry the foreign mark.
unsigned foreign_messages(const Board& board, const std::string& type) {
    return board.bases()[announceboard::base_index(type)].naming(foreignwrite::kMark);
}

}  // namespace

// Killed between and inside the parts of a message, then another program's message
// goes into the base: the next run takes back the cut-off posting's own parts wherever
// they stand and posts the message whole. No torn part, no duplicate, the foreign
// message kept, the base whole and counted right.
TEST(ForeignWriters, AKillThenAnotherProgramsMessageLeavesNoTornPartAndNoDuplicate) {
    const KillPoint points[] = {
        {"write@netmail:2:KILL", "FIDO"},     {"write@netmail:3:KILL", "FIDO"},
        {"fsync@netmail:2:KILL", "FIDO"},     {"write@msgtxt.bbs:2:KILL", "ECHO"},
        {"write@msgtxt.bbs:3:KILL", "ECHO"},  {"fsync@msginfo.bbs:2:KILL", "ECHO"},
        {"write@msginfo.bbs:3:KILL", "ECHO"}, {"write@squ.sqd:4:KILL", "SQUISH"},
        {"write@squ.sqd:5:KILL", "SQUISH"},   {"write@squ.sqd:6:KILL", "SQUISH"},
        {"write@squ.sqd:7:KILL", "SQUISH"},   {"write@squ.sqi:2:KILL", "SQUISH"},
        {"fsync@squ.sqd:4:KILL", "SQUISH"},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.rule);
        Board board(point.type, true);
        const RunResult killed = board.go(point.rule);
        ASSERT_EQ(killed.exit_code, 128 + 9) << killed.output;
        const bool added = foreign_message(board, point.type);
        const RunResult next = board.go("");
        EXPECT_EQ(next.exit_code, 0) << killed.output << next.output;
        EXPECT_EQ(settled_problems(board, point.type), "") << killed.output << next.output;
        EXPECT_EQ(foreign_messages(board, point.type), added ? 1u : 0u);
        EXPECT_TRUE(added) << "the other program found the base in no state to write into";
        EXPECT_EQ(board.go("").exit_code, 1);
        EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
    }
}

// A Squish area whose data holds bytes past the end its base header gives (a frame left
// there by a writer whose cut failed): the posting's frames go at the header's end,
// below where the data ended; a kill between them is taken back all the same.
TEST(TakeBacks, SquishFramesWrittenBelowTheDataEndAreTakenBack) {
    Board board("SQUISH", true);
    foreignwrite::new_squish_area(board.root / "squ", 100);
    // Part 1: frame, header; part 2: frame, link, header; killed at part 3's frame.
    ASSERT_EQ(board.go("write@squ.sqd:6:KILL").exit_code, 128 + 9);
    ASSERT_TRUE(board.bases()[2].cut_off());
    const RunResult next = board.go("");
    EXPECT_EQ(settled_problems(board, "SQUISH"), "") << next.output;
}

// The board's maintenance packs the Hudson base between the killed run and the next:
// messages before the posting's parts go, the parts move down (their numbers kept),
// below the mark, even past the sizes the record gives. They are taken back wherever
// they stand, and no record is refused for it.
TEST(TakeBacks, HudsonPartsMovedByAPackAreTakenBack) {
    for (size_t older : {1u, 3u}) {
        SCOPED_TRACE(older);
        Board board("ECHO", true);
        for (size_t i = 0; i < older; ++i)
            ASSERT_TRUE(foreignwrite::add_hudson_message(board.root / "hudson", "OLD ONE"));
        ASSERT_EQ(board.go("write@msgtxt.bbs:3:KILL").exit_code, 128 + 9);
        ASSERT_TRUE(board.bases()[1].cut_off());
        foreignwrite::pack_hudson_front(board.root / "hudson", older);
        ASSERT_EQ(board.problems(), "");
        const RunResult next = board.go("");
        EXPECT_EQ(next.exit_code, 0) << next.output;
        EXPECT_EQ(settled_problems(board, "ECHO"), "") << next.output;
    }
}

// An editor saves an older message again after the kill, its text now behind the
// posting's blocks at the end of msgtxt.bbs: the take-back keeps every block a header
// that stays points at.
TEST(TakeBacks, AHudsonTakeBackKeepsTheTextOfAnEditedMessage) {
    Board board("ECHO", true);
    ASSERT_TRUE(foreignwrite::add_hudson_message(board.root / "hudson", "MESSAGE A"));
    ASSERT_TRUE(foreignwrite::add_hudson_message(board.root / "hudson", "MESSAGE B"));
    ASSERT_EQ(board.go("write@msgtxt.bbs:3:KILL").exit_code, 128 + 9);
    foreignwrite::edit_hudson_message(board.root / "hudson", 0, "MESSAGE A EDITED");
    ASSERT_EQ(board.problems(), "");
    const RunResult next = board.go("");
    EXPECT_EQ(settled_problems(board, "ECHO"), "") << next.output;
    const testutil::HudsonBase base = testutil::read_hudson_base(board.root / "hudson");
    ASSERT_FALSE(base.messages.empty());
    EXPECT_EQ(base.messages[0].text.substr(0, 16), "MESSAGE A EDITED") << next.output;
}

// A Squish take-back killed between relinking the chain and writing the base header,
// then another program links its message on from the frame the header still names
// last (one of the posting's): the next take-back walks on from the posting's frames
// and keeps it.
TEST(TakeBacks, ASquishTakeBackKilledThenAnotherWriterIsFinished) {
    Board board("SQUISH", true);
    foreignwrite::new_squish_area(board.root / "squ");
    ASSERT_TRUE(foreignwrite::add_squish_message(board.root / "squ"));
    // Part 1: frame, link, header; part 2 the same; killed at part 3's frame.
    ASSERT_EQ(board.go("write@squ.sqd:7:KILL").exit_code, 128 + 9);
    ASSERT_TRUE(board.bases()[2].cut_off());
    // The take-back: the chain relinked (write 1), killed at the header (write 2).
    ASSERT_EQ(board.go("write@squ.sqd:2:KILL").exit_code, 128 + 9);
    ASSERT_TRUE(foreignwrite::add_squish_message(board.root / "squ"));
    const RunResult next = board.go("");
    EXPECT_EQ(board.go("").exit_code, 1);
    EXPECT_EQ(settled_problems(board, "SQUISH"), "") << next.output;
    EXPECT_EQ(foreign_messages(board, "SQUISH"), 2u);
}

// A posting killed in each base, then its take-back killed at a write, fsync or removal
// of each file of the base, with or without another program's message after that; two
// clean runs settle every base. The test command kills at the first calls;
// bench/double_fault_trials.sh at as many as KAVRIN_DOUBLE_FAULT_CALLS asks.
TEST(TakeBacks, ATakeBackKilledAnywhereIsFinishedByTheNext) {
    struct Base {
        const char* type;
        const char* kill;
        std::vector<const char*> files;
    };
    const Base bases[] = {
        {"FIDO", "write@netmail:3:KILL", {"netmail"}},
        {"ECHO",
         "write@msgtxt.bbs:3:KILL",
         {"msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs", "msgtxt.bbs"}},
        {"SQUISH", "write@squ.sqd:7:KILL", {"squ.sqd", "squ.sqi"}},
    };
    unsigned killed = 0;
    for (const Base& b : bases) {
        for (const char* file : b.files) {
            for (const char* op : {"write", "fsync", "remove"}) {
                for (unsigned call = 1; call <= calls(); ++call) {
                    for (bool foreign : {false, true}) {
                        const std::string rule =
                            std::string(op) + "@" + file + ":" + std::to_string(call) + ":KILL";
                        SCOPED_TRACE(std::string(b.type) + " " + rule +
                                     (foreign ? ", another writer after it" : ""));
                        Board board(b.type, true);
                        // An older message of another program first, so that the chain
                        // has a message to keep.
                        const std::string type = b.type;
                        if (type == "SQUISH") foreignwrite::new_squish_area(board.root / "squ");
                        ASSERT_TRUE(foreign_message(board, type));
                        ASSERT_EQ(board.go(b.kill).exit_code, 128 + 9);
                        if (board.go(rule).exit_code != 128 + 9) continue;  // not reached
                        ++killed;
                        if (foreign) foreign_message(board, type);
                        two_clean_runs(board, type, "");
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
    std::printf("%u take-backs killed\n", killed);
}
