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

namespace {

// The part of a log that its last run wrote: from its banner on.
std::string last_run_of(const std::string& log) {
    const size_t banner = log.rfind("** The Quessamire/");
    return banner == std::string::npos ? std::string() : log.substr(banner);
}

}  // namespace

// A run that ends before its log file is opened (a bad option, errors in the
// configuration, a LOGFILE that cannot be opened) still ends in the log the sysop reads:
// the configured LOGFILE when the reader took that line, else kavrin.log in the home
// directory. The log gets the run's banner, its start-up with the errors, and its exit
// line; no start-up log stays behind, and the other log keeps the earlier run's last
// words.
TEST(ConfigRun, ARunEndedByItsConfigurationEndsInTheLog) {
    const std::string good = "[SYSTEM]\nLOGLEVEL NORMAL\nTEXTWINDOW NO\nBBSTYPE QBBS\n";
    const std::string typo = "Line no 5: \"SYSOPNMAE\" is not a valid \"[SYSTEM]\" command!";
    struct Case {
        const char* what;
        std::string cfg;  // behind good's lines; empty: good's alone
        std::vector<std::string> args;
        const char* log;  // in the home directory: the log that takes the run
        std::string error;
    } cases[] = {
        {"a keyword typo", "SYSOPNMAE Joe Sysop\n", {}, "kavrin.log", typo},
        // Counted errors do not stop the read: a LOGFILE line before the typo and one
        // after it are both taken.
        {"LOGFILE before the typo",
         "LOGFILE other.log\nSYSOPNMAE Joe Sysop\n",
         {},
         "other.log",
         "Line no 6: \"SYSOPNMAE\" is not a valid \"[SYSTEM]\" command!"},
        {"LOGFILE after the typo",
         "SYSOPNMAE Joe Sysop\nLOGFILE other.log\n",
         {},
         "other.log",
         typo},
        // A LOGFILE line that is itself wrong names no log.
        {"a typo in LOGFILE",
         "LOGFLIE other.log\n",
         {},
         "kavrin.log",
         "Line no 5: \"LOGFLIE\" is not a valid \"[SYSTEM]\" command!"},
        // An unknown section ends the read at its header: the LOGFILE line behind it
        // is never read.
        {"LOGFILE behind an unknown section",
         "[SYSTME]\nLOGFILE other.log\n",
         {},
         "kavrin.log",
         "Line    5: Unknown section identifier: \"[SYSTME]\"!"},
        // A LOGFILE that cannot be opened leaves the run to the home directory's log.
        {"LOGFILE in a missing directory",
         "LOGFILE nowhere/other.log\n",
         {},
         "kavrin.log",
         "nowhere/other.log\"! Error no 2: No such file or directory."},
        // The command line is read before the configuration.
        {"a bad option",
         "LOGFILE other.log\n",
         {"-Q"},
         "kavrin.log",
         "Bad command line option: -Q."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        write_file(b.root / "board/flsearch.ctl", "");
        const std::string area_list = "AREALISTPATH " + b.root / "board" + "\n";
        write_file(b.home + "/kavrin.cfg", good + area_list);
        RunResult clean = b.run();
        ASSERT_EQ(clean.exit_code, 1) << clean.output;
        const std::string earlier = read_file(b.home + "/kavrin.log");

        write_file(b.home + "/kavrin.cfg", good + c.cfg + area_list);
        RunResult r = b.run(c.args);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        const std::string log = read_file(b.home + "/" + c.log);
        const std::string run = last_run_of(log);
        const bool home_log = std::string(c.log) == "kavrin.log";
        EXPECT_EQ(testutil::count_of(log, "** The Quessamire/"), home_log ? 2u : 1u) << log;
        EXPECT_TRUE(testutil::holds_report(run, c.error)) << log;
        // The log's last words are this run's exit line and its closing line.
        const size_t exit_at = log.rfind("Exiting with errorlevel");
        ASSERT_TRUE(exit_at != std::string::npos && exit_at >= 7) << log;
        const std::string tail = log.substr(exit_at);
        EXPECT_EQ(log.substr(exit_at - 7), "Error! " + tail) << log;
        EXPECT_EQ(tail.rfind("Exiting with errorlevel=2.\r\n\r\n** Terminated 05.04.1993 ", 0), 0u)
            << log;
        EXPECT_EQ(testutil::count_of(tail, "\n"), 4u) << log;
        EXPECT_EQ(testutil::count_of(run, "Exiting with errorlevel"), 1u) << log;
        if (!home_log) {
            EXPECT_EQ(read_file(b.home + "/kavrin.log"), earlier);
        }
        for (const std::string& name : testutil::names_in(b.home))
            EXPECT_NE(name.rfind("tmp", 0), 0u) << name;
    }
}
