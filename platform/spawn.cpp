// Child programs: found on PATH, started with posix_spawnp from an argument vector
// (never a shell), standard input, output and error on /dev/null.
#include "platform/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/doserr.h"

extern char** environ;

namespace dos {

namespace {

int error_for_spawn(int host_errno) {
    switch (host_errno) {
        case ENOENT:
        case ENOTDIR:
            return error_number(DosError::file_not_found);
        case EACCES:
        case EPERM:
            return error_number(DosError::access_denied);
        case ENOMEM:
        case EAGAIN:
            return error_number(DosError::not_enough_memory);
        case E2BIG:
            return error_number(DosError::arg_list_too_big);
        case ENOEXEC:
            return error_number(DosError::exec_format);
        default:
            return error_number(DosError::invalid_argument);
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
std::string find_program(const std::string& name, int* error) {
    *error = error_number(DosError::file_not_found);
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        if (is_executable_file(name)) return name;
        if (::access(name.c_str(), F_OK) == 0) *error = error_number(DosError::access_denied);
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
        if (::access(candidate.c_str(), F_OK) == 0) *error = error_number(DosError::access_denied);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

ChildEnd start_and_wait(const std::string& program, const std::vector<std::string>& argv) {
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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        doserrno = error_for_spawn(rc);
        return {};
    }

    // The wait looks at the break flag: a break ends the child (an unpacker that hangs
    // would keep the run waiting for ever), and the run's own check then acts on it.
    int status = 0;
    bool ended = false;
    int delay = 1;  // short children are reaped quickly; long ones polled every 20 ms
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            set_doserrno(DosError::invalid_argument);
            return {};
        }
        if (break_pending() && !ended) {
            ::kill(pid, SIGTERM);
            ended = true;
        }
        sleep_ms(delay);
        delay = std::min(delay * 2, 20);
    }
    ChildEnd end;
    if (WIFEXITED(status)) end.level = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

}  // namespace

ChildEnd spawn_program(const std::vector<std::string>& argv, bool save_screen) {
    doserrno = 0;
    if (argv.empty()) {
        set_doserrno(DosError::file_not_found);
        return {};
    }
    if (argv.size() - 1 > static_cast<size_t>(kMaxSpawnArguments)) {
        set_doserrno(DosError::arg_list_too_big);
        return {};
    }
    int error = 0;
    std::string program = find_program(argv[0], &error);
    if (program.empty()) {
        doserrno = error;
        return {};
    }

    constexpr size_t kScreenBytes = size_t{con::kColumns} * con::kRows * 2;
    uint8_t screen[kScreenBytes];
    con::TextState state{};
    if (save_screen) {
        con::gettext(1, 1, con::kColumns, con::kRows, screen);
        state = con::save_state();
    }
    con::flush();  // the screen as it is stays up while the child runs
    ChildEnd result = start_and_wait(program, argv);
    if (save_screen) {
        con::puttext(1, 1, con::kColumns, con::kRows, screen);
        con::restore_state(state);
        con::repaint();
    }
    return result;
}

}  // namespace dos
