#include "tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testutil {

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate = dirs.substr(start, colon - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return {};
}

bool wait_for_file(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (file_exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return file_exists(path);
}

std::string self_exe() {
    char exe[4096];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return {};
    return std::string(exe, static_cast<size_t>(len));
}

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
    for (int i = 0; i < 40; ++i) {
        pane = run({"capture-pane", "-p", "-t", "t"}).output;
        if ((pane.find(wanted) != std::string::npos) == present) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pane;
}

void TmuxSession::kill() {
    run({"kill-server"});
    killed_ = true;
}

}  // namespace testutil
