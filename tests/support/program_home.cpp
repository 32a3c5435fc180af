/*
 * Runs a program under test from a fresh root holding its home and temporary directories, with a
 * fixed environment ahead of the caller's entries; run waits for the exit code and output, while
 * start returns the child's pid.
 */
#include "program_home.h"

namespace testutil {

// home and tmp are declared after root, so they hold its path before this body makes them.
ProgramHome::ProgramHome() {
    make_dirs(home);
    make_dirs(tmp);
}

namespace {

std::vector<std::string> command(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

std::vector<std::string> ProgramHome::environment(const std::vector<std::string>& env) const {
    // The bare "TEMP" has no "=", so the child's environment drops it; later entries in `env`
    // replace earlier ones of the same name.
    std::vector<std::string> full = {"KAVRIN=" + home, "TMP=" + tmp, "TEMP",  "TZ=UTC",
                                     "LC_ALL=C",       "TERM=dumb",  kRunNow, kRunClockFrozen};
    full.insert(full.end(), env.begin(), env.end());
    return full;
}

RunResult ProgramHome::run(const std::string& exe, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) const {
    return run_program(command(exe, args), environment(env), root.path());
}

pid_t ProgramHome::start(const std::string& exe, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& output) const {
    return start_program(command(exe, args), environment(env), root.path(), output);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace testutil
