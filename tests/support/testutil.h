// Helpers shared by the tests: temporary directories, files, running programs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testutil {

// A fresh directory under /tmp, removed with everything in it at the end. Its path has
// the same length on every run.
class TempDir {
  public:
    TempDir();
    // A directory named `prefix` and six characters more, for a path that must be short
    // or of a chosen length.
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

  private:
    // `prefix` and `digits` (at most 8) lower-case hex digits.
    TempDir(const std::string& prefix, int digits);
    std::string path_;
};

void write_file(const std::string& path, const std::string& contents);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// The entry itself is a symbolic link.
bool is_symlink(const std::string& path);
void make_dirs(const std::string& path);
// Sets a file's access and modification times to `mtime` (seconds since 1970);
// throws when it cannot.
void set_mtime(const std::string& path, int64_t mtime);
// The names in a host directory, sorted.
std::vector<std::string> names_in(const std::string& dir);
// A host path with DOS names joined on by backslashes, as a report shows it (each
// name spelt as on disk): with "/" between the names.
std::string slashed(std::string path);
// Lines as a DOS text file holds them: each ended by CR LF.
std::string dos_text(const std::vector<std::string>& lines);
// A text without blanks and line ends, to find a report in wherever the screen or the
// log wrapped it.
std::string squeezed(const std::string& text);
// Whether `text` holds `report`, wherever the screen or the log wrapped it.
bool holds_report(const std::string& text, const std::string& report);
// How often `part` occurs in `text`, overlaps counted.
size_t count_of(const std::string& text, const std::string& part);
// `size` bytes of every value, the same for the same `seed`: a block a disk garbled.
std::string garbled_bytes(size_t size, uint32_t seed);

// Sets (or, with a null value, clears) an environment variable for the life of the
// object; the old value comes back at its end.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

struct RunResult {
    int exit_code = -1;  // the exit status, or 128+n after signal n
    std::string output;  // stdout and stderr together
};
// The first executable `name` in PATH; empty when there is none.
std::string find_on_path(const std::string& name);
// How long a test waits for something another process does before it gives up: long,
// so that a busy machine fails no test, as a wait ends as soon as the event comes.
constexpr std::chrono::milliseconds kPatience{60000};
// Asks `done` every 20 ms until it says true, for up to `limit`; its last answer.
bool wait_for(std::chrono::milliseconds limit, const std::function<bool()>& done);
// Waits up to `limit` for a file to appear.
bool wait_for_file(const std::string& path, std::chrono::milliseconds limit = kPatience);
// The id of a process that has ended (a child that exited and was reaped).
long dead_pid();
// The path of the running test program (to start its child tests); empty when it
// cannot be read.
std::string self_exe();

// Runs a program with extra environment entries ("NAME=value") in a directory.
RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& cwd);
// Starts a program as run_program does, without waiting for it: its output and errors
// go to the file `output`. Returns its process id.
pid_t start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& cwd, const std::string& output);
// Waits for a started program: its exit status, or 128+n after signal n.
int wait_program(pid_t pid);

}  // namespace testutil
