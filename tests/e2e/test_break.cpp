// A run that waits for an area file another node holds locked: it goes on once the
// lock is gone, and a break (SIGTERM) while it waits ends it with level 5 through
// the exit routine. A break while a child program runs ends the child's whole process
// group before the run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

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

    // Starts the program with its output going to `out`; with `own_group` it leads a
    // process group of its own, as a shell's foreground job on a terminal does.
    pid_t start(bool own_group = false) {
        pid_t pid = fork();
        if (pid == 0) {
            if (own_group) setpgid(0, 0);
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

    // The exit code, waiting a generous while; a program that has not ended by then is
    // killed and gives -1.
    static int exit_code_within(pid_t pid) {
        for (int i = 0; i < 1200; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        exit_code(pid);
        return -1;
    }
};

// The process has ended: it is gone, or no more than an exit status nobody collected.
bool process_gone(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.compare(paren, 3, ") Z") == 0;
}

// Waits a generous while for the process to end.
bool wait_gone(pid_t pid) {
    for (int i = 0; i < 600; ++i) {
        if (process_gone(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

constexpr const char* kLocked = "locked - retrying";

}  // namespace

TEST(LockedAreaFile, TheRunGoesOnOnceTheLockIsGone) {
    LockedBoard board;
    std::unique_ptr<dos::DosFile> held =
        dos::DosFile::open(board.area_file, "r+b", dos::ShareMode::deny_all).take();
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
    std::unique_ptr<dos::DosFile> held =
        dos::DosFile::open(board.area_file, "r+b", dos::ShareMode::deny_all).take();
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

// A break while an unpacker runs ends its whole process group: what a wrapper script
// started goes with it, also when the break is a terminal's Ctrl-C, which reaches only
// the program's own group; a child that ignores SIGTERM is killed after a short grace
// period. The run then ends as for any break.
TEST(BreakDuringChild, TheChildsWholeGroupEnds) {
    struct Case {
        const char* name;
        int signal;
        bool to_group;  // sent to the program's process group, as a terminal sends it
        const char* unpacker_start;
    };
    const Case cases[] = {
        {"SIGTERM to the program", SIGTERM, false, ""},
        {"Ctrl-C on a terminal", SIGINT, true, ""},
        {"an unpacker that ignores SIGTERM", SIGTERM, false, "trap '' INT TERM HUP\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedBoard board;
        const std::string pids = board.root / "pids";
        const std::string unpacker = board.root / "unpack.sh";
        // The unpacker starts a long job of its own, says both ids, and waits.
        write_file(unpacker, "#!/bin/sh\n" + std::string(c.unpacker_start) +
                                 "sleep 1000 &\necho $$ $! > " + pids + ".new\nmv " + pids +
                                 ".new " + pids + "\nwait\n");
        ASSERT_EQ(chmod(unpacker.c_str(), 0755), 0);
        write_file(board.root / "board/files/util/FOO.ZIP", "PK");
        write_file(board.area_file, "FOO.ZIP\r\n");
        write_file(board.home + "/kavrin.cfg",
                   read_file(board.home + "/kavrin.cfg") +
                       "[MAINTENANCE]\nUSEFILE_ID MISSING\nDESCRFILENAME file_id.diz\n"
                       "UNPACKCOMMAND zip," +
                       unpacker + " %archive% %temppath%\n");

        const pid_t pid = board.start(c.to_group);
        ASSERT_TRUE(testutil::wait_for_file(pids)) << read_file(board.out);
        std::vector<pid_t> started;
        std::istringstream ids(read_file(pids));
        for (long id; ids >> id;) started.push_back(pid_t(id));
        ASSERT_EQ(started.size(), 2u) << read_file(pids);

        kill(c.to_group ? -pid : pid, c.signal);
        EXPECT_EQ(LockedBoard::exit_code_within(pid), 5) << read_file(board.out);
        const std::string output = read_file(board.out);
        EXPECT_NE(output.find("Control-Break pressed.  Program aborting ..."), std::string::npos)
            << output;
        // Neither the unpacker nor its job outlives the run.
        for (pid_t child : started) {
            EXPECT_TRUE(wait_gone(child)) << child;
            kill(child, SIGKILL);
        }
        EXPECT_TRUE(testutil::names_in(board.root / "tmp").empty());
    }
}
