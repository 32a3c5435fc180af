// Child programs: exit levels, signals, programs that are not there, arguments that
// stay whole, the argument limit and the child's standard descriptors.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/doserr.h"
#include "platform/spawn.h"
#include "support/testutil.h"

namespace {

using Argv = std::vector<std::string>;

// An exit level of 128 and more is a level like any other; a signal is told apart.
TEST(Spawn, ExitStatusOrSignal) {
    struct Case {
        Argv argv;
        int level;
        int signal;
    };
    const Case cases[] = {
        {{"true"}, 0, 0},
        {{"false"}, 1, 0},
        {{"sh", "-c", "exit 200"}, 200, 0},
        {{"sh", "-c", "exit 143"}, 143, 0},
        {{"sh", "-c", "kill -TERM $$"}, -1, 15},
        {{"/bin/sh", "-c", "exit 3"}, 3, 0},
        // Only the program's own standard descriptors: all three are /dev/null.
        {{"sh", "-c",
          "for fd in 0 1 2; do [ \"$(readlink /proc/$$/fd/$fd)\" = /dev/null ] || exit 9; "
          "done"},
         0,
         0},
    };
    for (const Case& c : cases) {
        const dos::ChildEnd end = *dos::spawn_program(c.argv, false);
        EXPECT_EQ(end.level, c.level) << c.argv.back();
        EXPECT_EQ(end.signal, c.signal) << c.argv.back();
    }
}

TEST(Spawn, ProgramsThatCannotStart) {
    testutil::TempDir dir;
    testutil::write_file(dir / "not-executable", "#!/bin/sh\n");
    struct Case {
        Argv argv;
        int error;
    };
    const Case cases[] = {
        {{"kavrin-no-such-program-here"}, 2},
        {{dir / "missing"}, 2},
        {{dir / "not-executable"}, 5},
        {{dir.path()}, 5},  // a directory
        {{}, 2},
    };
    for (const Case& c : cases) {
        const dos::Result<dos::ChildEnd> end = dos::spawn_program(c.argv, false);
        EXPECT_FALSE(end) << (c.argv.empty() ? "" : c.argv[0]);
        EXPECT_EQ(end.number(), c.error) << (c.argv.empty() ? "" : c.argv[0]);
    }
}

TEST(Spawn, AnArgumentWithABlankStaysOneArgument) {
    testutil::TempDir dir;
    testutil::write_file(dir / "a b", "x");
    EXPECT_EQ(dos::spawn_program({"test", "-f", dir / "a b"}, false)->level, 0);
    EXPECT_EQ(dos::spawn_program({"test", "-f", dir / "a"}, false)->level, 1);
    // No shell sees the arguments.
    EXPECT_EQ(dos::spawn_program({"test", "-n", "$(false)", "-a", "x;exit 4"}, false)->level, 0);
}

TEST(Spawn, AtMost49ArgumentsAfterTheProgram) {
    Argv argv = {"true"};
    argv.resize(1 + 49, "x");
    EXPECT_EQ(dos::spawn_program(argv, false)->level, 0);
    argv.push_back("x");
    EXPECT_EQ(dos::spawn_program(argv, false).number(), 20);
}

// A child that ran is no failure, whatever it exits with.
TEST(Spawn, AChildThatRanIsNoFailure) {
    const dos::Result<dos::ChildEnd> end = dos::spawn_program({"false"}, false);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->level, 1);
}

TEST(Spawn, TheChildGetsDefaultSignalsEvenWhenWeIgnoreThem) {
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    struct Case {
        int signal;
        const char* command;
    };
    for (const Case& c : {Case{SIGPIPE, "kill -PIPE $$"}, Case{SIGXFSZ, "kill -XFSZ $$"}}) {
        sigaction(c.signal, &ignore, &old);
        EXPECT_EQ(dos::spawn_program({"sh", "-c", c.command}, false)->signal, c.signal);
        sigaction(c.signal, &old, nullptr);
    }
}

TEST(Spawn, TheScreenIsTheSameAfterwards) {
    con::init(con::Renderer::grid_only);
    con::window(1, 21, 80, 25);
    con::textattr(0x1E);
    con::cputs("before\r\n");
    con::TextState state = con::save_state();
    EXPECT_EQ(dos::spawn_program({"true"}, true)->level, 0);
    char row[80];
    EXPECT_EQ(con::row_text_for_test(21, row).substr(0, 6), "before");
    EXPECT_EQ(con::save_state().cursor_y, state.cursor_y);
    EXPECT_EQ(con::text_attribute(), 0x1E);
}

}  // namespace

// A break while a child runs ends the child, so a hanging unpacker never keeps the run
// waiting; the caller's own break check then ends the run.
TEST(Spawn, ABreakEndsTheChild) {
    testutil::TempDir dir;
    const std::string started = dir / "started";
    dos::clear_break();
    // The break comes once the child runs; left alone, the child would run for minutes.
    bool child_ran = false;
    std::thread breaker([&] {
        child_ran = testutil::wait_for_file(started);
        dos::raise_break_for_test();
    });
    const dos::ChildEnd result =
        *dos::spawn_program({"sh", "-c", "touch " + started + "; exec sleep 300"}, false);
    breaker.join();
    EXPECT_TRUE(child_ran);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_TRUE(dos::break_pending());
    dos::clear_break();
}

// A break ends the child's whole process group: a wrapper's own children go with it,
// and a child that ignores SIGTERM is killed after the grace period. All of them are
// gone when the call returns.
TEST(Spawn, ABreakEndsTheChildsWholeGroup) {
    struct Case {
        const char* start;  // the wrapper's first commands
        int signal;         // what ended the wrapper
    };
    const Case cases[] = {
        {"", SIGTERM},
        {"trap '' INT TERM HUP;", SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        testutil::TempDir dir;
        const std::string pids = dir / "pids";
        const std::string script = std::string(c.start) + "sleep 60 & echo $$ $! > " + pids +
                                   ".new; mv " + pids + ".new " + pids + "; wait";
        dos::clear_break();
        std::thread breaker([&pids] {
            testutil::wait_for_file(pids);
            dos::raise_break_for_test();
        });
        const dos::ChildEnd end = *dos::spawn_program({"sh", "-c", script}, false);
        breaker.join();
        EXPECT_EQ(end.signal, c.signal);
        std::istringstream ids(testutil::read_file(pids));
        int count = 0;
        for (long id; ids >> id; ++count) {
            errno = 0;
            EXPECT_EQ(kill(pid_t(id), 0), -1) << id;
            EXPECT_EQ(errno, ESRCH) << id;
            kill(pid_t(id), SIGKILL);
        }
        EXPECT_EQ(count, 2);
        dos::clear_break();
    }
}
