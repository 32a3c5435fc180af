/*
 * Drives a tmux server of its own through the tmux binary found on PATH. Every command goes
 * through run, which puts the tmux path, UTF-8 mode, an empty config and this object's socket in
 * front of the arguments, and runs it in the children's temporary directory. start opens the
 * detached session "t" on an 80x25 terminal, with KAVRIN_TMUX_CHILD set to that directory.
 * send_keys and both captures then address "t". The destructor kills the server unless kill has
 * already run or tmux was not found.
 */
#include "tmux.h"

#include <unistd.h>

namespace testutil {

TmuxSession::TmuxSession(const std::string& socket_prefix)
    : tmux_(find_on_path("tmux")), socket_(socket_prefix + "-" + std::to_string(getpid())) {}

TmuxSession::~TmuxSession() {
    if (available() && !killed_) kill();
}

RunResult TmuxSession::start(const std::string& exe, const std::string& gtest_filter) {
    return run({"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", "-e",
                "KAVRIN_TMUX_CHILD=" + dir_.path(), exe, "--gtest_filter=" + gtest_filter});
}

RunResult TmuxSession::run(std::vector<std::string> args) {
    // "-f /dev/null" keeps any user config from changing the pane; "-L" picks this object's
    // socket.
    args.insert(args.begin(), {tmux_, "-u", "-f", "/dev/null", "-L", socket_});
    return run_program(args, {}, dir_.path());
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    run(args);
}

std::string TmuxSession::capture_until(const std::string& wanted, bool present) {
    std::string pane;
    // wait_for's answer is dropped: the last capture comes back either way, so the caller checks
    // it for `wanted`.
    wait_for(kPatience, [&] {
        pane = run({"capture-pane", "-p", "-t", "t"}).output;
        return (pane.find(wanted) != std::string::npos) == present;
    });
    return pane;
}

std::string TmuxSession::capture_styled() {
    return run({"capture-pane", "-p", "-e", "-t", "t"}).output;
}

void TmuxSession::kill() {
    run({"kill-server"});
    killed_ = true;
}

}  // namespace testutil
