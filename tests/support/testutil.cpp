/*
 * Helpers the tests share: self-removing temporary directories, file reading and writing, text
 * matching that ignores wrapping, scoped environment variables, polling, and child programs. A
 * child starts through fork and execve with the caller's environment edited by name, input from
 * /dev/null, and output and errors on one descriptor. run_program waits, then collects that output
 * from an unlinked temporary file. start_program writes it to a named file and leaves the waiting
 * to wait_program.
 */
#include "testutil.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testutil {

// The program lower-cases the paths it keeps and finds them again ignoring case, so
// test directories get lower-case names. Every name has the same length, whatever the
// process id: a report that names a path in it wraps in the log and on the screen at
// the same places on every run.
TempDir::TempDir() : TempDir("/tmp/kavrin-test-", 8) {}

TempDir::TempDir(const std::string& prefix) : TempDir(prefix, 6) {}

// The mask keeps 4*digits random bits and %0*x pads with zeros, so 6 digits always give 6
// characters; a name that mkdir refuses, such as one that exists, is retried up to 1000 times.
TempDir::TempDir(const std::string& prefix, int digits) {
    // One generator for every TempDir, seeded once.
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%0*x", digits,
                      static_cast<unsigned>(random() & (0xffffffffu >> (32 - 4 * digits))));
        const std::string name = prefix + suffix;
        if (mkdir(name.c_str(), 0700) == 0) {
            path_ = name;
            return;
        }
    }
    throw std::runtime_error("cannot make a directory " + prefix + "...");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& relative) const {
    return path_ + "/" + relative;
}

void write_file(const std::string& path, const std::string& contents) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as empty, the same as an empty file.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symlink still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

bool is_symlink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void make_dirs(const std::string& path) {
    std::filesystem::create_directories(path);
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string slashed(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

std::string dos_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

bool holds_report(const std::string& text, const std::string& report) {
    // Spaces and line breaks are dropped from both sides, so a report wrapped at other columns
    // still matches.
    return squeezed(text).find(squeezed(report)) != std::string::npos;
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one byte after each hit, so overlaps count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string garbled_bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // A linear congruential step; the same seed always yields the same bytes, each one bits
        // 16..23 of the state.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is saved first, so the destructor restores it, or unsets the variable if it
    // had none.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= bound covers a trailing colon: "/bin:" tries "/bin/name" and then "/name".
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate = dirs.substr(start, colon - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return {};
}

bool wait_for(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // done() is asked once more at the deadline, so a condition met during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= give_up) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool wait_for_file(const std::string& path, std::chrono::milliseconds limit) {
    return wait_for(limit, [&] { return file_exists(path); });
}

long dead_pid() {
    pid_t child = fork();
    // The child exits at once and is reaped, so the pid returned no longer names a running child.
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return long(child);
}

std::string self_exe() {
    char exe[4096];
    // readlink adds no terminating zero, so the length it returns bounds the string.
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return {};
    return std::string(exe, static_cast<size_t>(len));
}

namespace {

// The environment of a child: ours, with `env`'s entries replacing (or, without "=",
// removing) the variables they name.
std::vector<std::string> child_environment(const std::vector<std::string>& env) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    for (const auto& extra : env) {
        // The name is the text before "=", or the whole entry when it has none; every "name="
        // entry already present is removed before the new one, if it has "=", is added.
        std::string name = extra.substr(0, extra.find('='));
        std::erase_if(env_strings, [&](const std::string& s) {
            return s.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (extra.find('=') != std::string::npos) env_strings.push_back(extra);
    }
    return env_strings;
}

// Forks a child that runs `argv` in `cwd` with its input from /dev/null and its output
// and errors going to `out_fd`.
pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& cwd, int out_fd) {
    std::vector<std::string> env_strings = child_environment(env);
    std::vector<char*> envp;
    // The pointers are built before fork, so the child only changes directory, redirects and calls
    // execve.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(out_fd, 1);
        dup2(out_fd, 2);
        // execve does not search PATH, so argv[0] must be a path; a failed chdir exits 126 and a
        // failed execve 127.
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& cwd) {
    RunResult result;
    char out_templ[] = "/tmp/kavrin-out-XXXXXX";
    int out_fd = mkstemp(out_templ);
    if (out_fd < 0) throw std::runtime_error("mkstemp failed");
    // The file lives on only through out_fd, which the child shares; after the child exits, the
    // offset is rewound to read what it wrote.
    unlink(out_templ);

    result.exit_code = wait_program(start_child(argv, env, cwd, out_fd));
    lseek(out_fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(out_fd, buf, sizeof buf)) > 0) result.output.append(buf, n);
    close(out_fd);
    return result;
}

pid_t start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& cwd, const std::string& output) {
    // O_CLOEXEC keeps this descriptor out of other children, while the copies dup2 makes on 1 and
    // 2 do not carry the flag; the parent closes its own copy after the start.
    int out_fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out_fd < 0) throw std::runtime_error("cannot create " + output);
    pid_t pid = start_child(argv, env, cwd, out_fd);
    close(out_fd);
    return pid;
}

int wait_program(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A death by signal reports 128 plus its number, so SIGKILL gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void set_mtime(const std::string& path, int64_t mtime) {
    struct utimbuf times {};
    // Both the access and the modification time get the value.
    times.actime = static_cast<time_t>(mtime);
    times.modtime = static_cast<time_t>(mtime);
    if (utime(path.c_str(), &times) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

}  // namespace testutil
