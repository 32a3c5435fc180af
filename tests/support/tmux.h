// Runs a child test of this test program inside tmux, on an 80x25 terminal, so that
// the terminal renderer can be tested: the child finds its working directory in
// KAVRIN_TMUX_CHILD and leaves its marker files there; the test reads the pane.
#pragma once

#include <string>
#include <vector>

#include "testutil.h"

namespace testutil {

class TmuxSession {
  public:
    // A server of its own, on a socket named `socket_prefix` and the process id.
    explicit TmuxSession(const std::string& socket_prefix);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool available() const { return !tmux_.empty(); }
    // The children's working directory.
    const TempDir& dir() const { return dir_; }

    // Starts the tests `gtest_filter` of `exe` in a detached session "t".
    RunResult start(const std::string& exe, const std::string& gtest_filter);
    // A tmux command on this server.
    RunResult run(std::vector<std::string> args);
    void send_keys(const std::vector<std::string>& keys);
    // The pane's text, captured again until `wanted` is in it (`present`) or no
    // longer in it, or until kPatience has passed.
    std::string capture_until(const std::string& wanted, bool present);
    // The pane's text with its colours and attributes as escape sequences.
    std::string capture_styled();
    void kill();

  private:
    std::string tmux_;
    std::string socket_;
    TempDir dir_;
    bool killed_ = false;
};

}  // namespace testutil
