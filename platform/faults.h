// Failures on demand, for tests: the layer's opens, reads, writes, fsyncs, renames,
// links and removes can be made to fail with a chosen host error, so that the
// program's answers to a full disk, a failing device or a refused rename can be tried;
// and another program can be made to write just after a replacement's rename.
// Nothing fails until a test arms a rule (or the environment variable KAVRIN_FAULT
// does at the start of a run); until then each call site costs one test of a flag.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::faults {

// The kinds of call that can be made to fail.
enum class Op { open, write, fsync, rename, link, read, remove };

// Fails matching calls of one kind: from the `nth` one on (counted from 1 when the
// rule is armed), `times` calls in a row, each with the host error `error`. A call
// matches when `name` is empty or equals, ignoring the case of ASCII letters, one
// component of the host path the call is about. That path is the file the call
// changes: for the writes, the fsync and the rename of a replacement the file it
// replaces, for a backup or a copy the backup or copy; for a read the file read.
// A remove is the deletion of a file or a directory, one emptied with the directory
// it is in among them.
// A rule that `follows` the one armed before it counts its calls only from the moment
// that one has failed a call: the second of two failures that meet one after the other
// (the step that puts a failed write right, or the next one, failing in turn).
struct Rule {
    Op op = Op::write;
    std::string name;
    unsigned nth = 1;
    unsigned times = 1;
    int error = 0;
    bool follows = false;
};

// Adds a rule; the rules armed before stay.
void arm(const Rule& rule);
// Takes every rule away.
void disarm();
// How many calls the rules armed since the last disarm() have failed.
unsigned failures();

// The error of a rule that kills the process (SIGKILL) at the call instead of failing it.
constexpr int kKillProcess = -9;
// The error of a rule that stops the process (SIGSTOP) at the call, which goes on as
// usual once the process is continued (SIGCONT): another process can act meanwhile.
constexpr int kStopProcess = -19;

// Reads rules from a text: rules separated by commas, each "OP[@NAME]:N:ERROR[:TIMES]"
// with OP one of open, read, write, fsync, rename, link, remove; ERROR a host error's
// name (ENOSPC, EIO, EXDEV, ...) or number, KILL to kill the process there, or STOP to
// stop it there. A rule after ">" instead of a comma follows the one before it. False
// when any part is not understood.
bool parse(std::string_view text, std::vector<Rule>& rules);
// Arms the rules of the environment variable KAVRIN_FAULT when it is set; a text
// that is not understood arms nothing.
void arm_from_environment();

// Another program's write at a moment no timing could reach: `act` runs with the host
// path of the file a replacement replaces, each time one is renamed over its target.
// An empty `act` takes it away again (disarm() does not).
using ReplacedHook = std::function<void(const std::string& host_path)>;
void on_replaced(ReplacedHook act);

namespace detail {
extern bool armed;
bool hit(Op op, std::string_view host_path);
extern ReplacedHook replaced;
}  // namespace detail

// At a call site, before the host call: true when the call is to fail as if the host
// had failed it; errno is then the rule's error.
inline bool fail(Op op, std::string_view host_path) {
    return detail::armed && detail::hit(op, host_path);
}

// At the call site of a rename over a replaced file, just after it.
inline void replaced(const std::string& host_path) {
    if (detail::replaced) detail::replaced(host_path);
}

}  // namespace dos::faults
