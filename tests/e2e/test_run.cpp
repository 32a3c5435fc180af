// Whole runs of the program: start-up, the log, the exit routine and its files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/testutil.h"

using testutil::RunResult;
using testutil::TempDir;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

namespace {

constexpr const char* kNow = "KAVRIN_NOW=734011509";  // 1993-04-05 12:05:09 UTC

struct Home {
    TempDir root;
    std::string home = root / "home";
    std::string tmp = root / "tmp";
    Home() {
        testutil::make_dirs(home);
        testutil::make_dirs(tmp);
    }
    RunResult run(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
        std::vector<std::string> argv = {KAVRIN_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> full = {"KAVRIN=" + home, "TMP=" + tmp, "TEMP", "TZ=UTC",
                                         "LC_ALL=C", "TERM=dumb", kNow};
        full.insert(full.end(), env.begin(), env.end());
        return testutil::run_program(argv, full, root.path());
    }
    std::vector<std::string> entries(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST(Run, LastRunMarkerIsExactlyTheMarkerText) {
    Home h;
    RunResult r = h.run();
    EXPECT_EQ(read_file(h.home + "/lastrun.kvr"), "\"The Quessamire\" V1.11-1");
    EXPECT_EQ(read_file(h.home + "/lastrun.kvr").size(), 24u);
    // A second run reads the marker's time and renews it.
    RunResult again = h.run();
    EXPECT_EQ(read_file(h.home + "/lastrun.kvr").size(), 24u);
    (void)r;
    (void)again;
}
