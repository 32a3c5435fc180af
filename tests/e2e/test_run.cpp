// Whole runs of the program: start-up, the log, the exit routine and its files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::file_exists;
using testutil::names_in;
using testutil::read_file;
using testutil::RunResult;
using testutil::squeezed;
using testutil::write_file;

namespace {

struct Home : testutil::ProgramHome {
    Home() {
        // A board whose area list names no area.
        write_file(root / "board/flsearch.ctl", "");
        write_file(home + "/kavrin.cfg", "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH " +
                                             root.path() + "/board\n");
    }
    // TMPDIR is unset too: a run never falls back to the host's temporary directory.
    RunResult run(std::vector<std::string> args = {}, std::vector<std::string> env = {},
                  const char* exe = KAVRIN_EXE) {
        env.insert(env.begin(), "TMPDIR");
        return ProgramHome::run(exe, args, env);
    }
};

}  // namespace

TEST(Run, AnOrdinaryRunLeavesTheLogTheMarkerAndNothingElse) {
    Home h;
    RunResult r = h.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(read_file(h.home + "/lastrun.kvr"), "\"The Quessamire\" V1.11-1");
    // The start-up log is gone, its lines copied into the log at LOGLEVEL DEBUG; the
    // work directory is removed.
    EXPECT_EQ(names_in(h.home),
              (std::vector<std::string>{"kavrin.cfg", "kavrin.log", "lastrun.kvr"}));
    EXPECT_TRUE(names_in(h.tmp).empty());
    std::string log = read_file(h.home + "/kavrin.log");
    EXPECT_TRUE(contains(log, "\r\n** The Quessamire/386 V1.11-1 (Compiled ")) << log;
    EXPECT_TRUE(contains(log, "DOS V5.0 and 80386/486 CPU detected.")) << log;
    // The old files table keeps 90,909 records of 11 bytes in memory, then goes to disk.
    EXPECT_TRUE(contains(log, "Storage for 90909 files (RAM)/")) << log;
    EXPECT_TRUE(contains(log, "No errors, no message(s) created. Exiting with errorlevel=1.\r\n"));
    EXPECT_TRUE(contains(log, "** Terminated 05.04.1993 at 12:05:"));
    EXPECT_TRUE(contains(r.output, "Closing down") == false)
        << "a text ending in CR is not printed";

    // The second run knows when the first one ran.
    RunResult again = h.run();
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_TRUE(contains(read_file(h.home + "/kavrin.log"), "\"The Quessamire\" was last run on "))
        << read_file(h.home + "/kavrin.log");
}

TEST(Run, AMissingHomeDirectoryIsReportedAndTheRunEndsWithLevel2) {
    Home h;
    RunResult r = h.run({}, {"KAVRIN=" + h.root.path() + "/nowhere"});
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(
        contains(r.output, "Workpath from environment \"" + h.root.path() + "/nowhere\": Error no"))
        << r.output;
    EXPECT_TRUE(contains(r.output, "Can't write \"" + h.root.path() + "/nowhere/tmp"));
    EXPECT_TRUE(contains(r.output, "Error! Exiting with errorlevel=2."));
}

TEST(Run, AnEmptyHomeVariableCountsAsUnset) {
    // The program's own directory is the home directory then.
    Home h;
    const std::string program = h.root / "prog/kavrin";
    testutil::make_dirs(h.root / "prog");
    std::filesystem::copy_file(KAVRIN_EXE, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    write_file(h.root / "prog/kavrin.cfg",
               "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH " + h.root.path() + "/board\n");
    RunResult r = h.run({}, {"KAVRIN="}, program.c_str());
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(file_exists(h.root / "prog/kavrin.log"));
    EXPECT_TRUE(file_exists(h.root / "prog/lastrun.kvr"));
    // The help screen leaves no start-up log in the program's directory either.
    RunResult help = h.run({"/?"}, {"KAVRIN="}, program.c_str());
    EXPECT_EQ(help.exit_code, 1) << help.output;
    EXPECT_EQ(names_in(h.root / "prog"),
              (std::vector<std::string>{"kavrin", "kavrin.cfg", "kavrin.log", "lastrun.kvr"}));
}

TEST(Run, AMemorySizeThatCannotBeUsedIsReportedAndTheDefaultUsed) {
    Home h;
    struct Case {
        const char* value;
        bool reported;
    };
    const Case cases[] = {
        {"lots", true},       {"-300000", true}, {"8", true},
        {"4294967296", true}, {"3e6", true},     {"99999999999999999999999", true},
        {"3000000", false},   {"", false},
    };
    for (const Case& c : cases) {
        RunResult r = h.run({}, {std::string("KAVRIN_MEMORY=") + c.value});
        EXPECT_EQ(r.exit_code, 1) << c.value << "\n" << r.output;
        const std::string report = squeezed(std::string("KAVRIN_MEMORY \"") + c.value +
                                            "\" is no number of bytes from 16 to 4294967280 - "
                                            "using 2500000.");
        EXPECT_EQ(contains(squeezed(r.output), report), c.reported) << c.value << "\n" << r.output;
        EXPECT_EQ(contains(squeezed(read_file(h.home + "/kavrin.log")), report), c.reported)
            << c.value;
    }
}

TEST(Run, TooLittleMemoryEndsWithLevel3NamingTheObject) {
    Home h;
    RunResult r = h.run({}, {"KAVRIN_MEMORY=70000"});
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_TRUE(contains(r.output, "In module source\\memory at line 350:")) << r.output;
    EXPECT_TRUE(contains(r.output, "allocall(): file.filedescr: Out of memory!"));
    EXPECT_TRUE(contains(r.output, "Fatal error! Exiting with errorlevel=3."));
    // The run ended before the log file was opened: its start-up log goes into the log
    // with the end's reports.
    EXPECT_EQ(names_in(h.home),
              (std::vector<std::string>{"kavrin.cfg", "kavrin.log", "lastrun.kvr"}));
    const std::string log = read_file(h.home + "/kavrin.log");
    EXPECT_TRUE(contains(log, "DOS V5.0 and 80386/486 CPU detected.")) << log;
    EXPECT_TRUE(contains(log, "allocall(): file.filedescr: Out of memory!")) << log;
    EXPECT_TRUE(contains(log, "Fatal error! Exiting with errorlevel=3.")) << log;
}

TEST(Run, TemporaryDirectoryPathThatDoesNotFitEndsWithLevel2) {
    Home h;
    std::string deep = h.root.path() + "/" + std::string(70, 'x');
    testutil::make_dirs(deep);
    RunResult r = h.run({}, {"TMP=" + deep});
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(r.output, "at most 56 characters!")) << r.output;
}

TEST(Run, TheFourBuildsDifferInTheirBannersAndTexts) {
    Home h;
    RunResult r286 = h.run({}, {}, KAVRIN_EXE_286);
    EXPECT_TRUE(contains(r286.output, "The Quessamire/286 V1.11-1")) << r286.output;
    RunResult german = h.run({}, {}, KAVRIN_EXE_DE);
    EXPECT_TRUE(contains(german.output, "Keine Fehler, keine Nachricht(en) erzeugt."))
        << german.output;
}

// A home or temporary directory named in mixed case is the one named, though a twin in
// lower case stands beside it; the run's own names are found below it ignoring case.
TEST(Run, MixedCaseHostDirectoriesAreTheOnesNamed) {
    Home h;
    const std::string home = h.root / "Home";
    const std::string tmp = h.root / "Tmp";
    write_file(home + "/KAVRIN.CFG", read_file(h.home + "/kavrin.cfg"));
    // What a killed run left in each temporary directory: the run sweeps the one it uses.
    const std::string leftover = "/.kvr" + std::to_string(testutil::dead_pid()) + ".1.tmp";
    write_file(tmp + leftover, "x");
    write_file(h.tmp + leftover, "x");
    RunResult r = h.run({}, {"KAVRIN=" + home, "TMP=" + tmp});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(names_in(home),
              (std::vector<std::string>{"KAVRIN.CFG", "kavrin.log", "lastrun.kvr"}));
    EXPECT_EQ(names_in(h.home), std::vector<std::string>{"kavrin.cfg"});
    EXPECT_FALSE(file_exists(tmp + leftover));
    EXPECT_TRUE(file_exists(h.tmp + leftover));

    // The old files list below it, found ignoring case, is named as it is on disk.
    write_file(home + "/KAVRIN.CFG",
               read_file(h.home + "/kavrin.cfg") + "[ANNOUNCE]\nMSGHEADER\nMSGFOOTER\n");
    write_file(home + "/KAVRIN.OLD", "");
    RunResult listed = h.run({}, {"KAVRIN=" + home, "TMP=" + tmp});
    EXPECT_TRUE(contains(listed.output, "Reading \"" + home + "/KAVRIN.OLD\".")) << listed.output;
}

// Directories whose names differ only in case: the one the run takes is named in the
// log, where a sysop whose runs start from cron looks, as well as on the screen.
TEST(Run, SeveralNamesDifferingOnlyInCaseAreReportedInTheLog) {
    Home h;
    std::filesystem::rename(h.root / "board", h.root / "Board");
    write_file(h.root / "BOARD/flsearch.ctl", "");
    write_file(h.home + "/kavrin.cfg", "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH d:\\board\n");
    RunResult r = h.run({}, {"KAVRIN_DRIVE_D=" + h.root.path()});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const std::string warning =
        "Several names in \"" + h.root.path() + "\" match \"board\"; using \"BOARD\".";
    EXPECT_TRUE(testutil::holds_report(read_file(h.home + "/kavrin.log"), warning))
        << read_file(h.home + "/kavrin.log");
    EXPECT_TRUE(testutil::holds_report(r.output, warning)) << r.output;
}

// Reports name files on the host as a shell finds them: the host path as written, "/"
// between the names.
TEST(Run, ReportsNameHostPathsAsTheHostHasThem) {
    Home h;
    const std::string home = h.root / "BBS/Home";
    testutil::make_dirs(home);
    RunResult r = h.run({}, {"KAVRIN=" + home});
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(r.output, "Can't open \"" + home + "/kavrin.cfg\"! Error no 2"))
        << r.output;

    // A file of the work directory, below a temporary directory in mixed case.
    write_file(h.home + "/kavrin.cfg",
               read_file(h.home + "/kavrin.cfg") + "[ANNOUNCE]\nCREATEMESSAGE YES\n");
    for (const char* name : {"/kavrin.old", "/msghead.txt", "/msgfoot.txt"})
        write_file(h.home + name, "");
    const std::string tmp = h.root / "BBS/Tmp";
    testutil::make_dirs(tmp);
    RunResult t = h.run({}, {"TMP=" + tmp, "KAVRIN_FAULT=open@temp.000:1:EACCES"});
    EXPECT_EQ(t.exit_code, 2) << t.output;
    EXPECT_TRUE(contains(t.output, "Can't open \"" + tmp + "/temp.000/tmp")) << t.output;
}

// No run leaves its start-up log behind, however early it ends; one that a killed run
// left is removed by the next run, while one a live run holds stays.
TEST(Run, NoRunLeavesAStartUpLogBehind) {
    Home h;
    write_file(h.home + "/bad.cfg", "[SYSTEM]\nFOOBAR 1\n");
    const std::string live = h.home + "/tmp99997.log";
    int fd = open(live.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    struct Case {
        std::vector<std::string> args;
        int level;
    };
    const Case cases[] = {
        {{"/?"}, 1}, {{"-Q"}, 2}, {{"-Cmissing.cfg"}, 2}, {{"-Cbad.cfg"}, 2}, {{}, 1},
    };
    for (const Case& c : cases) {
        write_file(h.home + "/tmp99998.log", "a killed run's");
        RunResult r = h.run(c.args);
        EXPECT_EQ(r.exit_code, c.level) << r.output;
        std::vector<std::string> logs;
        for (const std::string& name : names_in(h.home)) {
            if (name.rfind("tmp", 0) == 0) logs.push_back(name);
        }
        EXPECT_EQ(logs, std::vector<std::string>{"tmp99997.log"})
            << (c.args.empty() ? "" : c.args[0]);
    }
    close(fd);
}
