// Two copies of the program with one BBSADDRESS, each with a home and file areas of its
// own (one for the CD areas, say), posting into one *.MSG directory, one Hudson base and
// one Squish area, their clocks standing at the same instant: no two messages of the
// address carry one MSGID, each copy's announcement is in each base once, and a posting
// of one copy that a kill cut off is taken back without a message of the other. A copy
// holds a *.MSG directory while it posts, as it holds its home.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "support/announceboard.h"
#include "support/program_home.h"
#include "support/testutil.h"

using announceboard::Board;
using announceboard::Postings;
using testutil::contains;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

constexpr const char* kAllBases = "FIDO,ECHO,SQUISH";
const char* const kBaseWords[] = {"FIDO", "ECHO", "SQUISH"};

// The environment of a run of the copy whose home and temporary directory are `home`
// and `tmp`, with the fault rules `faults`: the board's clock, standing still.
std::vector<std::string> environment(const std::string& home, const std::string& tmp,
                                     const std::string& faults) {
    return {"TMPDIR",
            "KAVRIN_NOW=733968000",
            "KAVRIN_FAULT=" + faults,
            "KAVRIN=" + home,
            "TMP=" + tmp,
            "ASAN_OPTIONS=exitcode=99",
            "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"};
}

// The second copy: a home, a temporary directory and a file area of its own beside the
// board's, its configuration the board's but for its area list. Its uploads are named
// CD1.ZIP, CD2.ZIP, ...: as many as the board's, with descriptions as long.
struct SecondCopy {
    explicit SecondCopy(const Board& board) : board(board) {
        testutil::make_dirs(home);
        testutil::make_dirs(tmp);
        testutil::make_dirs(area);
        std::string listed = "CDOLD.ZIP Was here before\r\n";
        write_file(area + "/CDOLD.ZIP", std::string(1000, 'x'));
        for (size_t i = 0; i < board.files().size(); ++i) {
            const std::string name = "CD" + std::to_string(i + 1) + ".ZIP";
            write_file(area + "/" + name, std::string(1000, 'x'));
            files.push_back(name);
            if (i == 1) continue;  // on disk only, as the board's second upload
            listed += name + " " +
                      (board.long_messages ? "A long description of " + name + ":"
                                           : std::string("A disc"));
            for (int word = 0; word < (board.long_messages ? 25 : 0); ++word)
                listed += " more text";
            listed += "\r\n";
        }
        write_file(area + "/FILES.BBS", listed);
        write_file(board.root / "board2/flsearch.ctl", area + " 10 CD-ROM\r\n");
        write_file(home + "/kavrin.old", "CDOLD    ZIP  1\r\n");
        for (const char* text : {"/msghead.txt", "/msgfoot.txt"})
            write_file(home + text, read_file(board.home + text));
        std::string cfg = read_file(board.home + "/kavrin.cfg");
        const std::string list = "AREALISTPATH " + board.root / "board";
        cfg.replace(cfg.find(list), list.size(), list + "2");
        write_file(home + "/kavrin.cfg", cfg);
    }

    RunResult go(const std::string& faults) const {
        return board.run(KAVRIN_EXE, {}, environment(home, tmp, faults));
    }

    const Board& board;
    std::string home = board.root / "home2";
    std::string tmp = board.root / "tmp2";
    std::string area = board.root / "files/cd";
    std::vector<std::string> files;
};

// What is wrong in the bases of `types` once both copies' runs are done: a MSGID two
// messages share, an upload of either copy not announced exactly once, a posting cut
// off, and what the readers of the bases find; empty when nothing is.
std::string problems_of_both(const Board& board, const SecondCopy& second,
                             const std::string& types) {
    std::string found = board.problems();
    const std::vector<Postings> bases = board.bases();
    for (const std::string word : kBaseWords) {
        if (!contains(types, word)) continue;
        const Postings& base = bases[announceboard::base_index(word)];
        if (base.cut_off()) found += word + ": a posting cut off; ";
        std::set<std::string> seen;
        for (const std::string& msgid : base.msgids) {
            if (!seen.insert(msgid).second) found += word + ": MSGID " + msgid + " twice; ";
        }
        std::vector<std::string> uploads = board.files();
        uploads.insert(uploads.end(), second.files.begin(), second.files.end());
        for (const std::string& file : uploads) {
            const unsigned n = base.naming(file);
            if (n != 1) found += word + ": " + file + " " + std::to_string(n) + " times; ";
        }
    }
    return found;
}

// A run's exit level from waitpid's status, as testutil::wait_program gives it.
int level_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// The copies one after the other, within one hundredth of a second by their clocks:
// their messages of one part, and of three.
TEST(TwoHomes, NoTwoMessagesOfTheAddressShareAMsgid) {
    for (bool long_messages : {false, true}) {
        SCOPED_TRACE(long_messages ? "three parts" : "one part");
        Board board(kAllBases, long_messages);
        const SecondCopy second(board);
        const RunResult first = board.go("");
        ASSERT_EQ(first.exit_code, 0) << first.output;
        const RunResult next = second.go("");
        ASSERT_EQ(next.exit_code, 0) << next.output;
        EXPECT_EQ(problems_of_both(board, second, kAllBases), "") << first.output << next.output;
    }
}

// The first copy is killed between two parts of its message; the second copy posts
// into the same base; the first copy's next run takes back what its cut-off posting
// wrote and posts it whole. Also with the record a version before this one left
// (no texts of the parts): its posting is known by its MSGIDs alone, which the second
// copy's messages do not share.
TEST(TwoHomes, ATakeBackLeavesTheOtherCopysMessages) {
    struct Case {
        const char* base;
        const char* kill;
    } cases[] = {
        {"FIDO", "write@netmail:2:KILL"},
        {"ECHO", "write@msgtxt.bbs:2:KILL"},
        {"SQUISH", "write@squ.sqd:4:KILL"},
    };
    for (bool older_record : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kill) +
                         (older_record ? ", a record of an older version" : ""));
            Board board(c.base, true);
            const SecondCopy second(board);
            const RunResult killed = board.go(c.kill);
            ASSERT_EQ(killed.exit_code, 128 + 9) << killed.output;
            ASSERT_TRUE(board.bases()[announceboard::base_index(c.base)].cut_off());
            const std::string record_path = board.home + "/kavrin.pst";
            if (older_record) {
                std::string record = read_file(record_path);
                for (size_t at = record.find("\nS "); at != std::string::npos;
                     at = record.find("\nS "))
                    record.erase(at + 1, record.find('\n', at + 1) - at);
                write_file(record_path, record);
            }
            const RunResult other = second.go("");
            ASSERT_EQ(other.exit_code, 0) << other.output;
            const RunResult next = board.go("");
            EXPECT_EQ(next.exit_code, 0) << next.output;
            EXPECT_EQ(problems_of_both(board, second, c.base), "")
                << killed.output << other.output << next.output;
            EXPECT_FALSE(testutil::file_exists(record_path));
        }
    }
}

// The copies started together: the first one holds the base from before it gives its
// posting its serials until its last part is written (stopped there, in the test, until
// the second one waits for the base), and the second one's serials follow.
TEST(TwoHomes, CopiesPostingAtOnceTakeTurnsInEachBase) {
    struct Case {
        const char* base;
        const char* stop;  // where the first copy holds the base
    } cases[] = {
        {"FIDO", "write@netmail:1:STOP"},
        {"ECHO", "write@msgtxt.bbs:1:STOP"},
        {"SQUISH", "write@squ.sqd:2:STOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Board board(c.base, true);
        const SecondCopy second(board);
        const std::string out[2] = {board.root / "first.txt", board.root / "second.txt"};
        const pid_t first =
            board.start(KAVRIN_EXE, {}, environment(board.home, board.tmp, c.stop), out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
        ASSERT_TRUE(WIFSTOPPED(status)) << read_file(out[0]);
        const pid_t other =
            board.start(KAVRIN_EXE, {}, environment(second.home, second.tmp, ""), out[1]);
        // The second copy waits for the base, or (were the base not held) is done.
        int other_level = -1;
        EXPECT_TRUE(testutil::wait_for(testutil::kPatience, [&] {
            if (contains(read_file(out[1]), "retrying access")) return true;
            if (waitpid(other, &status, WNOHANG) != other) return false;
            other_level = level_of(status);
            return true;
        }));
        kill(first, SIGCONT);
        EXPECT_EQ(testutil::wait_program(first), 0) << read_file(out[0]);
        if (other_level < 0) other_level = testutil::wait_program(other);
        EXPECT_EQ(other_level, 0) << read_file(out[1]);
        EXPECT_EQ(problems_of_both(board, second, c.base), "")
            << read_file(out[0]) << read_file(out[1]);
    }
}
// A run holds its home the way a copy holds a *.MSG directory while it posts: a netmail
// directory that is the home is held already, and the run posts into it rather than wait
// for itself.
TEST(TwoHomes, ANetmailDirectoryThatIsTheHomeIsHeldAlready) {
    Board board("FIDO");
    std::string cfg = read_file(board.home + "/kavrin.cfg");
    const std::string netpath = "NETPATH " + board.root / "netmail";
    cfg.replace(cfg.find(netpath), netpath.size(), "NETPATH " + board.home);
    write_file(board.home + "/kavrin.cfg", cfg);
    const std::string out = board.root / "out.txt";
    const pid_t run = board.start(KAVRIN_EXE, {}, environment(board.home, board.tmp, ""), out);
    int status = 0;
    const bool ended = testutil::wait_for(testutil::kPatience,
                                          [&] { return waitpid(run, &status, WNOHANG) == run; });
    if (!ended) {
        kill(run, SIGKILL);
        waitpid(run, &status, 0);
    }
    ASSERT_TRUE(ended) << read_file(out);
    EXPECT_EQ(level_of(status), 0) << read_file(out);
    EXPECT_TRUE(testutil::file_exists(board.home + "/1.msg"));
}
