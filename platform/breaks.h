// SIGINT, SIGTERM and SIGHUP as the DOS break: the signal only sets a flag; layer
// calls that may block (open, read, write, scans, waits) call check_break(), which
// runs the program's break hook. Once the program says the end has begun, a break
// restores the terminal and ends the process at once with exit code 5.
#pragma once

namespace dos {

using BreakHook = void (*)();

// Installs the signal handlers (and ignores SIGPIPE and SIGXFSZ).
void install_break_handlers();
// The hook run by check_break() when a break is pending (it normally throws).
void set_break_hook(BreakHook hook);
// Break checking on or off (DOS BREAK ON/OFF); off, a pending break waits.
void set_break_checking(bool on);
// From now on a break ends the process at once with exit code 5.
void set_break_immediate();

bool break_pending();
void clear_break();
// Runs the hook when a break is pending and checking is on; never from a close, a
// free or a destructor.
void check_break();

// Tests: act as if a break arrived.
void raise_break_for_test();

}  // namespace dos
