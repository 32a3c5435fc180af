// Child programs: found on PATH, started with posix_spawnp from an argument vector
// (never a shell), standard input, output and error on /dev/null, each leading a
// process group of its own that a break ends as a whole.
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/doserr.h"

extern char** environ;

namespace dos {

namespace {

// How long a child's group has after SIGTERM before it is killed.
constexpr auto kGracePeriod = std::chrono::seconds(2);
// The longest pause between two looks at a running child.
constexpr int kPollMs = 20;

DosError error_for_spawn(int host_errno) {
    switch (host_errno) {
        case ENOENT:
        case ENOTDIR:
            return DosError::file_not_found;
        case EACCES:
        case EPERM:
            return DosError::access_denied;
        case ENOMEM:
        case EAGAIN:
            return DosError::not_enough_memory;
        case E2BIG:
            return DosError::arg_list_too_big;
        case ENOEXEC:
            return DosError::exec_format;
        default:
            return DosError::invalid_argument;
    }
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program's path as the search of execvp would find it; empty when there is
// none. Looking ourselves makes "not found" a failure to start, never a child that
// ends with 127.
std::string find_program(const std::string& name, DosError* error) {
    *error = DosError::file_not_found;
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        if (is_executable_file(name)) return name;
        if (::access(name.c_str(), F_OK) == 0) *error = DosError::access_denied;
        return {};
    }
    const char* path = ::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? colon : colon - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        if (::access(candidate.c_str(), F_OK) == 0) *error = DosError::access_denied;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

// The children a child leaves when it ends become ours rather than init's, so that
// the wait below can see and collect every member of the child's group.
void adopt_orphans() {
    [[maybe_unused]] static const bool adopted = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

// Waits for the child `pid`, the leader of its own process group. A break ends the
// whole group: SIGTERM first, SIGKILL for whatever is left after the grace period, and
// the wait goes on until nobody of the group is left, so that nothing the child
// started (a wrapper script's archiver) can change a file once the run has moved on.
// The group is ours to signal: a terminal's Ctrl-C reaches only the program's own
// group, and is passed on here. A child that ends by itself is not waited for beyond
// its own end.
Result<ChildEnd> wait_for_group(pid_t pid) {
    int status = 0;
    bool child_ended = false;
    bool stopping = false, killed = false;
    auto deadline = std::chrono::steady_clock::now();
    int delay = 1;  // short children are reaped quickly; long ones polled every 20 ms
    for (;;) {
        int st = 0;
        const pid_t done = ::waitpid(-pid, &st, WNOHANG);
        if (done == pid) {
            status = st;
            child_ended = true;
            continue;
        }
        if (done > 0) continue;  // one of the child's own children, left to us
        if (done < 0) {
            if (errno == EINTR) continue;
            if (errno == ECHILD && child_ended) break;  // nobody of the group is left
            return DosError::invalid_argument;
        }
        if (break_pending() && !stopping) {
            ::kill(-pid, SIGTERM);
            stopping = true;
            deadline = std::chrono::steady_clock::now() + kGracePeriod;
        }
        if (child_ended && !stopping) break;
        if (stopping && !killed && std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }
        sleep_ms(delay);
        delay = std::min(delay * 2, kPollMs);
    }
    ChildEnd end;
    if (WIFEXITED(status)) end.level = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

Result<ChildEnd> start_and_wait(const std::string& program, const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // The child starts with the usual signals: no ignored SIGPIPE or SIGXFSZ, nothing
    // blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // A group of its own, led by the child: what it starts can be ended with it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    adopt_orphans();

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return error_for_spawn(rc);

    return wait_for_group(pid);
}
}  // namespace

Result<ChildEnd> spawn_program(const std::vector<std::string>& argv, bool save_screen) {
    // A break that is already pending ends the run before a child can start.
    check_break();
    if (argv.empty()) return DosError::file_not_found;
    if (argv.size() - 1 > static_cast<size_t>(kMaxSpawnArguments))
        return DosError::arg_list_too_big;
    DosError error = DosError::none;
    std::string program = find_program(argv[0], &error);
    if (program.empty()) return error;

    constexpr size_t kScreenBytes = size_t{con::kColumns} * con::kRows * 2;
    uint8_t screen[kScreenBytes];
    con::TextState state{};
    if (save_screen) {
        con::gettext(1, 1, con::kColumns, con::kRows, screen);
        state = con::save_state();
    }
    con::flush();  // the screen as it is stays up while the child runs
    Result<ChildEnd> result = start_and_wait(program, argv);
    if (save_screen) {
        con::puttext(1, 1, con::kColumns, con::kRows, screen);
        con::restore_state(state);
        con::repaint();
    }
    return result;
}

}  // namespace dos
