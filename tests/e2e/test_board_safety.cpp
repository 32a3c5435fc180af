// A board's area files under runs that do not end as planned: runs killed with
// SIGKILL at random moments, and two runs over one board at once. Each area file
// must stay whole (its old bytes or its new bytes, never a mix, never cut short or
// missing), and a later run must do the work as a single clean run does it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::file_exists;
using testutil::names_in;
using testutil::read_file;
using testutil::write_file;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAreas = 6;
constexpr int kFilesPerArea = 300;
constexpr int64_t kFileTime = 730944000;  // 1993-03-01, before the run's clock
constexpr const char* kAreaFileName = "FILES.BBS";
constexpr const char* kBackupName = "filesbbs.bak";
// A sanitizer report ends a run with a level the program never gives.
const std::vector<std::string> kSanitizers = {"ASAN_OPTIONS=exitcode=99:detect_leaks=1",
                                              "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"};

using testutil::set_mtime;

// A QuickBBS-type board of several areas with many files each. Every run rewrites
// every area file: its lines are laid out anew (names padded to their column, long
// descriptions wrapped), so the old and the new bytes of each area file differ.
struct Board : testutil::ProgramHome {
    Board() {
        std::string list;
        for (int a = 0; a < kAreas; ++a) {
            list += dir(a) + " 10 Area_" + std::to_string(a) + "\r\n";
            for (int f = 0; f < kFilesPerArea; f += 2) {
                const std::string file = dir(a) + "/" + file_name(a, f);
                write_file(file, std::string(size_t(100 + f), 'x'));
                set_mtime(file, kFileTime);
            }
        }
        write_file(root / "board/flsearch.ctl", list);
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nTEXTWINDOW NO\n"
                   "AREALISTPATH " +
                       root.path() +
                       "/board\n"
                       "[MAINTENANCE]\nUPDATEAREAFILE YES\n"
                       "[ANNOUNCE]\nCREATEMESSAGE NO\nUPDATELIST NO\n"
                       "[FILELIST]\nCREATEFILELIST NO\n");
        restore();
    }

    std::string dir(int a) const { return root / ("files/area" + std::to_string(a)); }
    std::string area_file(int a) const { return dir(a) + "/" + kAreaFileName; }
    static std::string file_name(int a, int f) {
        char name[16];
        std::snprintf(name, sizeof name, "F%d%04d.ZIP", a, f);
        return name;
    }

    // The area file as the board left it: a header comment, then one line per file
    // (every second one missing on disk), one blank after the name.
    static std::string old_text(int a) {
        std::string text = "=== Area " + std::to_string(a) + " ===\r\n";
        for (int f = 0; f < kFilesPerArea; ++f) {
            text += file_name(a, f) + " File " + std::to_string(f) + " of area " +
                    std::to_string(a) +
                    ", a description long enough to take a second line of the area file\r\n";
        }
        return text;
    }

    // Puts the old area files back and forgets the last run, so the next run
    // rewrites every area file again.
    void restore() const {
        for (int a = 0; a < kAreas; ++a) {
            write_file(area_file(a), old_text(a));
            set_mtime(area_file(a), kFileTime);
        }
        std::remove((home + "/lastrun.kvr").c_str());
    }

    std::vector<std::string> area_files() const {
        std::vector<std::string> texts;
        for (int a = 0; a < kAreas; ++a) texts.push_back(read_file(area_file(a)));
        return texts;
    }

    testutil::RunResult run() const { return ProgramHome::run(KAVRIN_EXE, {}, kSanitizers); }
    pid_t start(const std::string& output) const {
        return ProgramHome::start(KAVRIN_EXE, {}, kSanitizers, output);
    }

    // The names that a clean run leaves in an area's directory: the area file, its
    // backup and the files on disk.
    std::vector<std::string> clean_names(int a) const {
        std::vector<std::string> names = {kAreaFileName, kBackupName};
        for (int f = 0; f < kFilesPerArea; f += 2) names.push_back(file_name(a, f));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Names beside the area files that a clean run would not leave there.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> extra;
        for (int a = 0; a < kAreas; ++a) {
            const std::vector<std::string> clean = clean_names(a);
            for (const std::string& name : names_in(dir(a))) {
                if (!std::binary_search(clean.begin(), clean.end(), name))
                    extra.push_back(dir(a) + "/" + name);
            }
        }
        return extra;
    }
};

// What one clean run makes of the board's area files, and how long it takes.
struct CleanRun {
    std::vector<std::string> area_files;
    Clock::duration took{};
};

CleanRun clean_run() {
    Board copy;
    const Clock::time_point start = Clock::now();
    testutil::RunResult r = copy.run();
    CleanRun clean{copy.area_files(), Clock::now() - start};
    EXPECT_EQ(r.exit_code, 1) << r.output;
    for (int a = 0; a < kAreas; ++a) EXPECT_NE(clean.area_files[size_t(a)], Board::old_text(a));
    return clean;
}

// Each area file holds its old bytes or its new bytes; a backup, where there is one,
// holds the old bytes.
void expect_whole(const Board& board, const CleanRun& clean) {
    for (int a = 0; a < kAreas; ++a) {
        SCOPED_TRACE("area " + std::to_string(a));
        const std::string now = read_file(board.area_file(a));
        EXPECT_TRUE(now == Board::old_text(a) || now == clean.area_files[size_t(a)])
            << "the area file is neither old nor new: " << now.size() << " bytes, old "
            << Board::old_text(a).size() << ", new " << clean.area_files[size_t(a)].size();
        const std::string backup = board.dir(a) + "/" + kBackupName;
        if (file_exists(backup)) {
            EXPECT_EQ(read_file(backup), Board::old_text(a));
        }
    }
}

// Starts a run and kills it after `delay`; false when the run had ended before.
bool kill_run_after(const Board& board, Clock::duration delay) {
    const pid_t pid = board.start(board.root / "output.txt");
    std::this_thread::sleep_for(delay);
    const bool killed = kill(pid, SIGKILL) == 0;
    const int level = testutil::wait_program(pid);
    return killed && level == 128 + SIGKILL;
}

// Starts a run and kills it as soon as a name appears beside an area file that a
// clean run does not leave there (the new area file being written), so that the
// killed run leaves its work behind. False when the run ended first.
bool kill_run_while_writing(const Board& board) {
    const pid_t pid = board.start(board.root / "output.txt");
    const Clock::time_point give_up = Clock::now() + testutil::kPatience;
    int status = 0;
    while (board.leftovers().empty() && Clock::now() < give_up) {
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
    }
    kill(pid, SIGKILL);
    return testutil::wait_program(pid) == 128 + SIGKILL;
}

constexpr unsigned kSeed = 8;
constexpr int kKills = 16;

}  // namespace

TEST(KilledRun, EachAreaFileStaysWholeAndTheNextRunDoesTheWork) {
    const CleanRun clean = clean_run();
    ASSERT_FALSE(HasFailure());
    Board board;
    std::mt19937 random(kSeed);
    // Moments all over the run, a little past its usual end too.
    std::uniform_int_distribution<int64_t> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(clean.took).count() * 11 / 10);
    int killed = 0;
    for (int attempt = 0; attempt < kKills; ++attempt) {
        const std::chrono::microseconds delay(moment(random));
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", killed after " +
                     std::to_string(delay.count()) + " us");
        board.restore();
        if (kill_run_after(board, delay)) ++killed;
        expect_whole(board, clean);
    }
    EXPECT_GT(killed, 0) << "no run was killed before its end";

    // The next run rewrites the old area files as a clean run does; the ones the
    // killed runs completed come out the same.
    testutil::RunResult next = board.run();
    EXPECT_EQ(next.exit_code, 1) << next.output;
    EXPECT_EQ(board.area_files(), clean.area_files);
}

// Killed runs leave their temporary files beside the area files and their work
// directories in TMP; the next clean run removes them.
TEST(KilledRun, TheNextRunRemovesWhatKilledRunsLeft) {
    const CleanRun clean = clean_run();
    ASSERT_FALSE(HasFailure());
    Board board;
    for (int attempt = 0; attempt < kKills && board.leftovers().empty(); ++attempt) {
        board.restore();
        kill_run_while_writing(board);
    }
    ASSERT_FALSE(board.leftovers().empty()) << "no killed run left a file behind";
    ASSERT_FALSE(names_in(board.tmp).empty()) << "no killed run left its work directory";

    testutil::RunResult next = board.run();
    EXPECT_EQ(next.exit_code, 1) << next.output;
    EXPECT_EQ(board.area_files(), clean.area_files);
    EXPECT_EQ(board.leftovers(), std::vector<std::string>{});
    EXPECT_EQ(names_in(board.tmp), std::vector<std::string>{});
}

// Two runs started together over one board: as two nodes with homes of their own,
// and as two runs sharing one home. The area-file locks keep them apart: a run waits
// while the other replaces an area file, and either run may rewrite it, with the same
// bytes. Sharing a home, the second run may find the log or the configuration's error
// log taken and end with level 2 before it touches the board.
TEST(TwoRuns, OverOneBoardAtOnce) {
    const CleanRun clean = clean_run();
    ASSERT_FALSE(HasFailure());
    constexpr int kRounds = 3;
    for (bool own_homes : {true, false}) {
        SCOPED_TRACE(own_homes ? "two homes" : "one home");
        Board board;
        const std::string second_home = board.root / "node2";
        const std::string second_tmp = board.root / "tmp2";
        testutil::make_dirs(second_tmp);
        write_file(second_home + "/kavrin.cfg", read_file(board.home + "/kavrin.cfg"));
        std::vector<std::string> second_env = kSanitizers;
        if (own_homes) {
            second_env.push_back("KAVRIN=" + second_home);
            second_env.push_back("TMP=" + second_tmp);
        }
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            board.restore();
            std::remove((second_home + "/lastrun.kvr").c_str());
            const std::string out[2] = {board.root / "first.txt", board.root / "second.txt"};
            const pid_t first = board.start(out[0]);
            const pid_t second = board.ProgramHome::start(KAVRIN_EXE, {}, second_env, out[1]);
            const int levels[2] = {testutil::wait_program(first), testutil::wait_program(second)};
            for (int run = 0; run < 2; ++run) {
                const std::string output = read_file(out[run]);
                if (own_homes || levels[run] != 2) {
                    EXPECT_EQ(levels[run], 1) << output;
                } else {
                    // A file of the home that the other run holds: the log or the
                    // configuration's error log.
                    EXPECT_TRUE(testutil::contains(output, board.home + "/") &&
                                testutil::contains(output, "\"! Error no 5:"))
                        << output;
                }
            }
            EXPECT_TRUE(levels[0] == 1 || levels[1] == 1);
            EXPECT_EQ(board.area_files(), clean.area_files);
            EXPECT_EQ(board.leftovers(), std::vector<std::string>{});
            EXPECT_EQ(names_in(board.tmp), std::vector<std::string>{});
            EXPECT_EQ(names_in(second_tmp), std::vector<std::string>{});
        }
    }
}
