// Breaks: the signals set a flag, check_break runs the hook (which may throw), break
// checking off defers it, and the immediate mode ends the process with 5.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/breaks.h"
#include "platform/clock.h"

namespace {

int g_hook_calls = 0;

void throwing_hook() {
    ++g_hook_calls;
    throw std::runtime_error("break");
}

class Breaks : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::install_break_handlers();
        dos::clear_break();
        dos::set_break_checking(true);
        dos::set_break_hook(throwing_hook);
        g_hook_calls = 0;
    }
    void TearDown() override {
        dos::clear_break();
        dos::set_break_hook(nullptr);
    }
};

TEST_F(Breaks, CheckRunsTheHookOnce) {
    dos::check_break();
    EXPECT_EQ(g_hook_calls, 0);
    dos::raise_break_for_test();
    EXPECT_TRUE(dos::break_pending());
    EXPECT_THROW(dos::check_break(), std::runtime_error);
    EXPECT_EQ(g_hook_calls, 1);
    EXPECT_FALSE(dos::break_pending());
    EXPECT_NO_THROW(dos::check_break());
}

TEST_F(Breaks, CheckingOffDefers) {
    dos::set_break_checking(false);
    dos::raise_break_for_test();
    EXPECT_NO_THROW(dos::check_break());
    EXPECT_TRUE(dos::break_pending());
    dos::set_break_checking(true);
    EXPECT_THROW(dos::check_break(), std::runtime_error);
    EXPECT_EQ(g_hook_calls, 1);
}

TEST_F(Breaks, SignalsOnlySetTheFlag) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        dos::clear_break();
        ASSERT_EQ(kill(getpid(), sig), 0);
        EXPECT_TRUE(dos::break_pending()) << sig;
    }
    for (int sig : {SIGPIPE, SIGXFSZ}) {  // ignored: the failed write is reported
        dos::clear_break();
        ASSERT_EQ(kill(getpid(), sig), 0);
        EXPECT_FALSE(dos::break_pending()) << sig;
    }
}

TEST_F(Breaks, ABreakCutsAWaitShort) {
    // The interrupt comes again until the wait has ended, since a busy machine may run
    // the sender before the wait begins; a wait that is not cut short takes a minute.
    pthread_t main_thread = pthread_self();
    std::atomic<bool> waited{false};
    std::thread sender([main_thread, &waited] {
        while (!waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!waited) pthread_kill(main_thread, SIGINT);
        }
    });
    auto start = std::chrono::steady_clock::now();
    dos::sleep_ms(60000);
    auto took = std::chrono::steady_clock::now() - start;
    waited = true;
    sender.join();
    EXPECT_TRUE(dos::break_pending());
    EXPECT_LT(took, std::chrono::seconds(30));
}

// The exit status of `steps` run in a child process.
int exit_status_of(const std::function<void()>& steps) {
    pid_t pid = fork();
    if (pid == 0) {
        steps();
        _exit(0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

TEST_F(Breaks, ImmediateModeEndsTheProcessWith5) {
    struct Case {
        const char* name;
        std::function<void()> steps;
    };
    const Case cases[] = {
        {"signal after",
         [] {
             dos::set_break_immediate();
             kill(getpid(), SIGTERM);
             dos::sleep_ms(1000);
         }},
        {"pending before",
         [] {
             dos::raise_break_for_test();
             dos::set_break_immediate();
         }},
        {"raised for a test",
         [] {
             dos::set_break_immediate();
             dos::raise_break_for_test();
         }},
        {"nothing", [] { dos::set_break_immediate(); }},
    };
    for (const Case& c : cases) {
        int expected = std::string(c.name) == "nothing" ? 0 : 5;
        EXPECT_EQ(exit_status_of(c.steps), expected) << c.name;
    }
}

}  // namespace
