// A run that waits for an area file another node holds locked: it goes on once the
// lock is gone, and a break (SIGTERM) while it waits ends it with level 5 through
// the exit routine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dosfile.h"
#include "support/testutil.h"

using testutil::read_file;
using testutil::write_file;

extern char** environ;

namespace {

struct LockedBoard {
    testutil::TempDir root;
    std::string home = root / "home";
    std::string area_file = root / "board/files/util/files.bbs";
    std::string out = root / "output.txt";

    LockedBoard() {
        testutil::make_dirs(home);
        testutil::make_dirs(root / "tmp");
        write_file(root / "board/flsearch.ctl", root.path() + "/board/files/util 10 Utilities\n");
        write_file(area_file, "FOO.ZIP      A tool\r\n");
        write_file(home + "/kavrin.cfg", "[SYSTEM]\nBBSTYPE QBBS\nTEXTWINDOW NO\nAREALISTPATH " +
                                             root.path() + "/board\n");
    }

    // Starts the program with its output going to `out`.
    pid_t start() {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("KAVRIN", home.c_str(), 1);
            setenv("TMP", (root / "tmp").c_str(), 1);
            unsetenv("TEMP");
            setenv("TZ", "UTC", 1);
            setenv("LC_ALL", "C", 1);
            setenv("TERM", "dumb", 1);
            setenv("KAVRIN_NOW", "734011509", 1);
            setenv("KAVRIN_NOW_FROZEN", "1", 1);
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (chdir(root.path().c_str()) != 0) _exit(126);
            execl(KAVRIN_EXE, KAVRIN_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // Waits until the output holds `text`.
    bool wait_for_output(const std::string& text) {
        return testutil::wait_for(testutil::kPatience,
                                  [&] { return read_file(out).find(text) != std::string::npos; });
    }

    static int exit_code(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

constexpr const char* kLocked = "locked - retrying";

}  // namespace

TEST(LockedAreaFile, TheRunGoesOnOnceTheLockIsGone) {
    LockedBoard board;
    auto held = dos::DosFile::open(board.area_file, "r+b", dos::ShareMode::deny_all);
    ASSERT_NE(held, nullptr);
    pid_t pid = board.start();
    ASSERT_TRUE(board.wait_for_output(kLocked)) << read_file(board.out);
    held.reset();
    EXPECT_EQ(LockedBoard::exit_code(pid), 1) << read_file(board.out);
    std::string output = read_file(board.out);
    EXPECT_EQ(output.find(kLocked), output.rfind(kLocked)) << "the message is shown once";
}

TEST(LockedAreaFile, ABreakWhileWaitingEndsTheRunWithLevel5) {
    LockedBoard board;
    auto held = dos::DosFile::open(board.area_file, "r+b", dos::ShareMode::deny_all);
    ASSERT_NE(held, nullptr);
    pid_t pid = board.start();
    ASSERT_TRUE(board.wait_for_output(kLocked)) << read_file(board.out);
    kill(pid, SIGTERM);
    EXPECT_EQ(LockedBoard::exit_code(pid), 5) << read_file(board.out);
    std::string output = read_file(board.out);
    EXPECT_NE(output.find("Control-Break pressed.  Program aborting ..."), std::string::npos)
        << output;
    EXPECT_NE(output.find("\u25A0 Exiting with errorlevel=5."), std::string::npos) << output;
    // The exit routine ran: the marker is renewed and the work directory is gone.
    EXPECT_EQ(read_file(board.home + "/lastrun.kvr").size(), 24u);
    EXPECT_TRUE(testutil::names_in(board.root / "tmp").empty());
}
