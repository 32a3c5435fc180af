// Runs that read a configuration: the help screen, bad options, bad lines, the check
// after reading and a clean configuration.
#include <gtest/gtest.h>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::file_exists;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

// The run of a configured board: the board programs' variables are unset.
struct Board : testutil::ProgramHome {
    RunResult run(std::vector<std::string> args = {}) {
        return ProgramHome::run(KAVRIN_EXE, args, {"SBBS", "QBBS", "PB", "RA"});
    }
};

}  // namespace

TEST(ConfigRun, HelpScreenEndsWithLevel1AndABadOptionWithLevel2) {
    Board b;
    write_file(b.home + "/kavrin.cfg", "[SYSTEM]\n");
    RunResult help = b.run({"/?"});
    EXPECT_EQ(help.exit_code, 1) << help.output;
    EXPECT_TRUE(contains(help.output, "Usage:"));
    EXPECT_TRUE(contains(help.output, "KAVRIN /c<filename>  use 'filename' as configuration file"));
    EXPECT_FALSE(contains(help.output, "Exiting with errorlevel")) << "the help ends at once";

    RunResult bad = b.run({"-Q"});
    EXPECT_EQ(bad.exit_code, 2) << bad.output;
    EXPECT_TRUE(contains(bad.output, "Usage:"));
    EXPECT_TRUE(contains(bad.output, "Error! Exiting with errorlevel=2."));
}

TEST(ConfigRun, BadLinesAreReportedByNumberIntoTheErrorLog) {
    Board b;
    write_file(b.home + "/kavrin.cfg",
               "; a comment\n"
               "[SYSTEM]\n"
               "LOGLEVEL LOUD\n"
               "\n"
               "FOOBAR 1\n"
               "TEXTWINDOW NO\n");
    RunResult r = b.run();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    std::string errlog = read_file(b.home + "/cfgerror.log");
    EXPECT_TRUE(contains(errlog, "*** config error log opened 5.4.1993 at 12:05:")) << errlog;
    EXPECT_TRUE(contains(errlog, "Line    3: ")) << errlog;
    EXPECT_TRUE(contains(errlog, "Line no 5: \"FOOBAR\" is not a valid \"[SYSTEM]\" command!\r\n"))
        << errlog;
    EXPECT_TRUE(contains(r.output, "* 2 error(s) found in " + b.home + "/kavrin.cfg")) << r.output;
}

TEST(ConfigRun, TheCheckAfterReadingEndsWithLevel2) {
    Board b;
    write_file(b.home + "/kavrin.cfg",
               "[SYSTEM]\n"
               "TEXTWINDOW NO\n"
               "AREALISTPATH " +
                   b.root.path() + "/no/such/board\n");
    RunResult r = b.run();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(r.output, "path/file errors, please correct the problem.")) << r.output;
    EXPECT_TRUE(contains(r.output, "no/such/board")) << r.output;
    // The lines read clean; the error log lists the check's problem.
    const std::string errlog = read_file(b.home + "/cfgerror.log");
    EXPECT_TRUE(contains(errlog, "LISTPATH \"" + b.root.path() + "/no/such")) << errlog;
    EXPECT_FALSE(contains(errlog, "Line ")) << errlog;
}

TEST(ConfigRun, AConfigurationNamedByAnAbsolutePath) {
    Board b;
    write_file(b.root / "board/flsearch.ctl", "");
    write_file(b.root / "elsewhere/my.cfg",
               "[SYSTEM]\nLOGFILE other.log\nTEXTWINDOW NO\nBBSTYPE QBBS\n"
               "AREALISTPATH " +
                   b.root.path() + "/board\n");
    RunResult r = b.run({"-C" + b.root.path() + "/elsewhere/my.cfg"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(file_exists(b.home + "/other.log"));
}

// The name after -C is a host path, taken as written: "Home" is not its lower-case twin
// "home" (the home directory here), nor is a missing "HOME" replaced by either.
TEST(ConfigRun, AConfigurationNamedInMixedCaseIsTheOneNamed) {
    Board b;
    write_file(b.root / "board/flsearch.ctl", "");
    write_file(b.root / "Home/t.cfg",
               "[SYSTEM]\nLOGFILE mixed.log\nTEXTWINDOW NO\nBBSTYPE QBBS\n"
               "AREALISTPATH " +
                   b.root.path() + "/board\n");
    RunResult r = b.run({"-CHome/t.cfg"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(file_exists(b.home + "/mixed.log"));

    RunResult missing = b.run({"-CHOME/t.cfg"});
    EXPECT_EQ(missing.exit_code, 2) << missing.output;
    EXPECT_TRUE(
        contains(missing.output, "Can't open \"" + b.root.path() + "/HOME/t.cfg\"! Error no 3"))
        << missing.output;
}
