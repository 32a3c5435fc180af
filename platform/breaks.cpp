// SIGINT, SIGTERM and SIGHUP as the DOS break: a flag the layer checks, or, once the
// program's end has begun, the end of the process with exit code 5.
#include "platform/breaks.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/console.h"

namespace dos {

namespace {

constexpr int kBreakExitCode = 5;

volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_immediate = 0;
bool g_checking = true;
BreakHook g_hook = nullptr;

// Async-signal-safe: the console's terminal restore writes prepared data only.
[[noreturn]] void end_at_once() {
    con::shutdown_in_signal();
    ::_exit(kBreakExitCode);
}

void on_break_signal(int) {
    if (g_immediate) end_at_once();
    g_pending = 1;
}

}  // namespace

void install_break_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_break_signal;
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaddset(&sa.sa_mask, SIGHUP);
    // Interrupted reads and writes carry on; waits (poll, nanosleep) are cut short
    // anyway and look at the flag.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    // A closed pipe and a file-size limit (ulimit -f) fail the write with EPIPE or
    // EFBIG, reported as any failed write is, instead of ending the process unseen.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

void set_break_hook(BreakHook hook) {
    g_hook = hook;
}

void set_break_checking(bool on) {
    g_checking = on;
}

void set_break_immediate() {
    // Set first, so that a break arriving now ends the process in the handler.
    g_immediate = 1;
    if (g_pending) {
        std::fflush(nullptr);
        end_at_once();
    }
}

bool break_pending() {
    return g_pending != 0;
}

void clear_break() {
    g_pending = 0;
}

void check_break() {
    if (!g_pending || !g_checking || g_hook == nullptr) return;
    g_pending = 0;
    g_hook();
}

void raise_break_for_test() {
    on_break_signal(SIGINT);
}

}  // namespace dos
