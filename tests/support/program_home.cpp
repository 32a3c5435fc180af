#include "program_home.h"

namespace testutil {

ProgramHome::ProgramHome() {
    make_dirs(home);
    make_dirs(tmp);
}

RunResult ProgramHome::run(const std::string& exe, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) const {
    std::vector<std::string> argv = {exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> full = {"KAVRIN=" + home, "TMP=" + tmp, "TEMP", "TZ=UTC",
                                     "LC_ALL=C",       "TERM=dumb",  kRunNow};
    full.insert(full.end(), env.begin(), env.end());
    return run_program(argv, full, root.path());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace testutil
