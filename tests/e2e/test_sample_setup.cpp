// The README's first setup of a board of one's own, as a sysop follows it: the sample
// configuration copied with only the keywords the README tells to set changed, the
// files it asks for put into the home directory, and the program run twice as cron
// runs it (an empty environment but for the variables the README names, another
// current directory, no terminal): the first run records the board, the second
// announces the uploads into the *.MSG, Squish and Hudson areas the sample names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/boardbuild.h"
#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::count_of;
using testutil::file_exists;
using testutil::holds_report;
using testutil::names_in;
using testutil::read_file;
using testutil::RunResult;
using testutil::squeezed;
using testutil::write_file;

namespace {

// 1993-04-05, the day of the frozen clock: the day of the uploads.
constexpr int64_t kFileTime = 733968000;
// Three years before: the board's old files.
constexpr int64_t kOldFileTime = kFileTime - 3 * 365 * 86400;

std::string source_dir() {
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/tests/"));
}

// The sample with the given keywords set to new values: every line that begins with
// one of them (in any section) gets the value; each must be there.
std::string set_keywords(const std::string& sample,
                         const std::map<std::string, std::string>& values) {
    std::string out;
    std::map<std::string, int> found;
    size_t at = 0;
    while (at < sample.size()) {
        size_t end = sample.find('\n', at);
        if (end == std::string::npos) end = sample.size();
        std::string line = sample.substr(at, end - at);
        const std::string keyword = line.substr(0, line.find(' '));
        if (const auto value = values.find(keyword); value != values.end()) {
            line = keyword + " " + value->second;
            ++found[keyword];
        }
        out += line + "\n";
        at = end + 1;
    }
    for (const auto& [keyword, value] : values)
        EXPECT_GT(found[keyword], 0) << keyword << " is not in the sample";
    return out;
}

// The sample with the host paths of its kavrin directory (/srv/bbs/kavrin, which the
// README names) put into `dir` on the lines that begin with `keyword`.
std::string moved_to(const std::string& sample, const std::string& keyword,
                     const std::string& dir) {
    const std::string kavrin = "/srv/bbs/kavrin/";
    std::string out;
    size_t at = 0;
    int found = 0;
    while (at < sample.size()) {
        size_t end = sample.find('\n', at);
        if (end == std::string::npos) end = sample.size();
        std::string line = sample.substr(at, end - at);
        if (line.rfind(keyword + " ", 0) == 0) {
            for (size_t p = line.find(kavrin); p != std::string::npos; p = line.find(kavrin, p)) {
                line.replace(p, kavrin.size(), dir + "/");
                ++found;
            }
        }
        out += line + "\n";
        at = end + 1;
    }
    EXPECT_GT(found, 0) << keyword << " names no file in /srv/bbs/kavrin";
    return out;
}

// A Remote Access board laid out as the sample's paths name it, below the directory
// that drive D: maps: the area list in d:\ra, one area in d:\files\util, the work,
// trash and message directories. The sample's unpacker is copied, as the README says,
// into a directory whose path is as short as /srv/bbs/kavrin: the configuration keeps
// 79 characters of a command.
class SysopBoard {
  public:
    SysopBoard() {
        for (const char* dir : {"kavrin", "ra/msgbase", "temp", "trash", "fd/netmail", "squish",
                                "Files/Util", "elsewhere"}) {
            testutil::make_dirs(drive(dir));
        }
        write_file(drive("ra/files.ra"), boardbuild::ra("Utilities", "d:\\files\\util", 10));
        // An established board: an old file, never downloaded, and one kept offline.
        file("TOOL.ZIP", "An old tool");
        testutil::set_mtime(area("TOOL.ZIP"), kOldFileTime);
        write_file(area("FILES.BBS"),
                   testutil::dos_text(
                       {"OFFLINE.ZIP  On the shelf, ask the sysop", "TOOL.ZIP     An old tool"}));
        // The files the README's third step asks for.
        for (const char* name : {"msghead", "msgfoot", "listhead", "listfoot"})
            write_file(home() + "/" + name + ".txt", std::string(name) + " of Ann's board\r\n");
        write_file(unpacker(), read_file(source_dir() + "/examples/demo/home/getdiz.sh"));
        EXPECT_EQ(chmod(unpacker().c_str(), 0755), 0);
        config = set_keywords(read_file(source_dir() + "/examples/kavrin.cfg"),
                              {{"SYSOPNAME", "Ann Other"},
                               {"BBSNAME", "Ann's Attic"},
                               {"BBSADDRESS", "1:234/56"},
                               {"ORIGIN", "Ann's Attic - uploads welcome"}});
        config = moved_to(config, "UNPACKCOMMAND", bin_.path());
    }

    // A path below the directory that drive D: maps.
    std::string drive(const std::string& path) const { return root_ / ("bbs/" + path); }
    std::string home() const { return drive("kavrin"); }
    std::string area(const std::string& name) const { return drive("Files/Util/" + name); }
    std::string log() const { return read_file(home() + "/kavrin.log"); }
    // The notify message of the runs (NOTIFYMSGTYPE TEXT).
    std::string notify() const { return read_file(drive("ra/notify")); }

    // A file in the area dated the day of the runs.
    void file(const std::string& name, const std::string& contents) {
        write_file(area(name), contents);
        testutil::set_mtime(area(name), kFileTime);
    }

    // An archive in the area made by Debian's zip or arj, holding a description file
    // (none when `diz` is empty).
    void archive(const std::string& program, const std::string& name, const std::string& diz) {
        const std::string src = root_ / ("src-" + name);
        testutil::make_dirs(src);
        write_file(src + "/PROGRAM.EXE", std::string(4000, 'p'));
        const std::string found = testutil::find_on_path(program);
        ASSERT_FALSE(found.empty()) << program << " is needed";
        std::vector<std::string> argv =
            program == "zip" ? std::vector<std::string>{found, "-q", area(name)}
                             : std::vector<std::string>{found, "a", "-y", area(name)};
        if (!diz.empty()) {
            write_file(src + "/FILE_ID.DIZ", diz + "\r\n");
            argv.push_back("FILE_ID.DIZ");
        }
        argv.push_back("PROGRAM.EXE");
        const RunResult made = testutil::run_program(argv, {}, src);
        ASSERT_EQ(made.exit_code, 0) << made.output;
        testutil::set_mtime(area(name), kFileTime);
    }

    // A run as cron starts it: nothing in the environment but the home directory, the
    // drive mapping, the frozen clock and the sanitizers' settings; in another
    // directory, with no terminal; `env` adds to that environment.
    RunResult run(const std::vector<std::string>& env = {}) {
        write_file(home() + "/kavrin.cfg", config);
        std::vector<std::string> argv = {"/usr/bin/env",     "-i",
                                         "KAVRIN=" + home(), "KAVRIN_DRIVE_D=" + drive(""),
                                         testutil::kRunNow,  testutil::kRunClockFrozen};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                argv.push_back(std::string(name) + "=" + value);
        }
        argv.insert(argv.end(), env.begin(), env.end());
        argv.push_back(KAVRIN_EXE);
        return testutil::run_program(argv, {}, drive("elsewhere"));
    }

    // The first run records the board and announces nothing; the uploads after it
    // are new.
    void first_run() {
        const RunResult r = run();
        ASSERT_EQ(r.exit_code, 1) << r.output;
        EXPECT_TRUE(contains(r.output, "This pass will not create a message.")) << r.output;
        archive("zip", "NEWUP.ZIP", "A new zip upload");
        archive("arj", "NEWARJ.ARJ", "An arj made on DOS");
        file("README.TXT", "Read me");
    }

    std::string config;

    std::string unpacker() const { return bin_ / "getdiz.sh"; }

  private:
    testutil::TempDir root_;
    testutil::TempDir bin_{"/tmp/kv"};
};

}  // namespace

TEST(SampleSetup, TheSampleAnnouncesFromCron) {
    SysopBoard b;
    b.first_run();
    const RunResult r = b.run();
    ASSERT_EQ(r.exit_code, 0) << r.output << b.log();
    const std::string log = b.log();
    EXPECT_FALSE(contains(log, "Can't open")) << log;
    EXPECT_FALSE(file_exists(b.home() + "/cfgerror.log"));

    // One netmail (the sample's numbered definition is only an example), from the
    // sysop of this board, to its own address.
    const msgread::Area netmail = msgread::read_msg_dir(b.drive("fd/netmail"));
    EXPECT_TRUE(netmail.problems.empty()) << ::testing::PrintToString(netmail.problems);
    ASSERT_EQ(netmail.messages.size(), 1u);
    const msgread::Message& net = netmail.messages[0];
    EXPECT_EQ(net.from, "Ann Other");
    EXPECT_EQ(net.to, "All");
    EXPECT_EQ(net.subject, "New files at Ann's Attic.");
    EXPECT_EQ(net.orig, (msgread::Address{1, 234, 56, 0}));
    EXPECT_EQ(net.dest, (msgread::Address{1, 234, 56, 0}));
    EXPECT_TRUE(contains(net.text, "msghead of Ann's board")) << net.text;
    EXPECT_TRUE(contains(net.text, "NEWUP.ZIP")) << net.text;
    EXPECT_TRUE(contains(net.text, "msgfoot of Ann's board")) << net.text;

    const msgread::Area squish = msgread::read_squish(b.drive("squish/files"));
    EXPECT_TRUE(squish.problems.empty()) << ::testing::PrintToString(squish.problems);
    ASSERT_EQ(squish.messages.size(), 1u);
    EXPECT_EQ(squish.messages[0].from, "Ann Other");
    EXPECT_EQ(squish.messages[0].subject, "New files at Ann's Attic.");
    EXPECT_TRUE(
        contains(squish.messages[0].text, " * Origin: Ann's Attic - uploads welcome (1:234/56)"))
        << squish.messages[0].text;

    const testutil::HudsonBase hudson = testutil::read_hudson_base(b.drive("ra/msgbase"));
    EXPECT_EQ(hudson.problem, "");
    ASSERT_EQ(hudson.messages.size(), 1u);
    EXPECT_EQ(hudson.messages[0].board, 12);
    EXPECT_EQ(hudson.messages[0].from, "Ann Other");

    // The descriptions came from the archives, each unpacker given the description
    // file's name alone; nothing was repacked, killed or trashed, the offline file
    // keeps its line and no extra area file was written.
    EXPECT_TRUE(holds_report(r.output, b.unpacker() + " " + b.area("NEWUP.ZIP"))) << r.output;
    EXPECT_TRUE(holds_report(r.output, "/ file_id.diz\"...")) << r.output;
    const std::string listed = read_file(b.area("FILES.BBS"));
    EXPECT_TRUE(contains(listed, "A new zip upload")) << listed;
    EXPECT_TRUE(contains(listed, "An arj made on DOS")) << listed;
    EXPECT_TRUE(contains(listed, "OFFLINE.ZIP  On the shelf, ask the sysop")) << listed;
    EXPECT_TRUE(contains(listed, "TOOL.ZIP     An old tool")) << listed;
    EXPECT_FALSE(contains(log, "Repacking"));
    EXPECT_TRUE(names_in(b.drive("trash")).empty());
    for (const char* extra : {"ra/files.1", "ra/filearea.1"})
        EXPECT_FALSE(file_exists(b.drive(extra)));
    EXPECT_FALSE(contains(log, "extra area file")) << log;
    for (const char* name : {"NEWUP.ZIP", "NEWARJ.ARJ", "README.TXT", "TOOL.ZIP"})
        EXPECT_TRUE(file_exists(b.area(name))) << name;
}

// A first run of the sample with nothing set up for extra area files (the board above
// has no directory for them): the configuration asks for none, so the run records the
// board and its check finds nothing missing.
TEST(SampleSetup, AFirstRunNeedsNoDirectoryForExtraAreaFiles) {
    SysopBoard b;
    b.first_run();
    EXPECT_FALSE(file_exists(b.home() + "/cfgerror.log"));
    EXPECT_FALSE(contains(b.log(), "EXTRALISTPATH")) << b.log();
}

// The sample's [REPACK] comment, followed as written: its converter copied into the
// home directory and named in REPACKCOMMAND. The ARJ becomes a ZIP; the ZIP and the
// text file stay where they are, and nothing is trashed.
TEST(SampleSetup, TheSampleRepackExampleWorksAsWritten) {
    SysopBoard b;
    const std::string converter = b.home() + "/tozip.sh";
    write_file(converter, read_file(source_dir() + "/examples/demo/home/tozip.sh"));
    ASSERT_EQ(chmod(converter.c_str(), 0755), 0);
    const std::string example = "; REPACKCOMMAND     /srv/bbs/kavrin/tozip.sh %s\n";
    const size_t at = b.config.find(example);
    ASSERT_NE(at, std::string::npos) << "the sample's example";
    b.config.replace(at, example.size(), "");
    b.config = set_keywords(b.config, {{"REPACKCOMMAND", converter + " %s"}});
    b.first_run();

    const RunResult r = b.run();
    ASSERT_EQ(r.exit_code, 0) << r.output << b.log();
    const std::string log = b.log();
    EXPECT_TRUE(contains(r.output, "Repack success! New filename: \"newarj.zip\".")) << r.output;
    EXPECT_TRUE(contains(log, "Unable to repack \"readme.txt\"! Error no 8: Not converted."))
        << log;
    EXPECT_TRUE(names_in(b.drive("trash")).empty());
    EXPECT_FALSE(file_exists(b.area("NEWARJ.ARJ")));
    for (const char* name : {"NEWARJ.zip", "NEWUP.ZIP", "README.TXT", "TOOL.ZIP"})
        EXPECT_TRUE(file_exists(b.area(name))) << name;
    EXPECT_TRUE(contains(read_file(b.area("FILES.BBS")), "NEWARJ.ZIP"));
}

// Every upload the run passes over is named in the log the sample writes (LOGLEVEL
// NORMAL) and in the notify message, once (the further file list reads the area again),
// by its host name and with the reason: one whose name differs from a listed file's
// only in case (the listed one is taken, and the report says which), one of two new
// uploads that differ so (the first in byte order is added), and two without a DOS
// name. A file IGNOREFILE names is left out without a word.
TEST(SampleSetup, EveryUploadPassedOverIsNamedOnce) {
    SysopBoard b;
    b.first_run();
    b.file("tool.zip", "Another tool under the listed name");
    b.file("pong.arj", "Pong, lower case");
    b.file("Pong.arj", "Pong, capitalised");
    b.file("LongFileName-2.0.tar.gz", "long");
    b.file("My Upload.zip", "blank");
    b.file("Old Upload.bak", "ignored");
    const RunResult r = b.run();
    ASSERT_EQ(r.exit_code, 0) << r.output << b.log();
    const std::string log = b.log();
    const std::string notify = b.notify();
    const std::string dir = b.drive("Files/Util/");
    const std::string reports[] = {
        "File \"d:\\files\\util\\tool.zip\" (" + dir +
            "tool.zip) in area no 1 passed over: its name differs only in case from "
            "\"TOOL.ZIP\", which is taken.",
        "File \"d:\\files\\util\\pong.arj\" (" + dir +
            "pong.arj) in area no 1 passed over: its name differs only in case from "
            "\"Pong.arj\", which is taken.",
        "File \"d:\\files\\util\\LongFileName-2.0.tar.gz\" (" + dir +
            "LongFileName-2.0.tar.gz) in area no 1 passed over: it has no DOS name.",
        "File \"d:\\files\\util\\My Upload.zip\" (" + dir +
            "My Upload.zip) in area no 1 passed over: it has no DOS name.",
    };
    for (const std::string& report : reports) {
        SCOPED_TRACE(report);
        EXPECT_EQ(count_of(squeezed(log), squeezed(report)), 1u) << log;
        EXPECT_EQ(count_of(notify, report), 1u) << notify;
    }
    EXPECT_FALSE(contains(squeezed(log), "OldUpload.bak")) << log;
    // The listed file keeps its line, and the twin is not added under its name.
    const std::string listed = read_file(b.area("FILES.BBS"));
    EXPECT_EQ(count_of(listed, "TOOL.ZIP"), 1u) << listed;
    EXPECT_EQ(read_file(b.area("tool.zip")), "Another tool under the listed name");
    EXPECT_EQ(count_of(listed, "PONG.ARJ"), 1u) << listed;
    EXPECT_EQ(count_of(log, "File added: \"pong.arj\". (Area no 1)"), 1u) << log;
}

// An area passed over once uploads were added, because its DESCRIPT.ION (made by the
// first run) fails to read as the first archive's description is to be appended to
// it, adds none of them: neither that archive nor the file added before it is counted
// or reported added, nor the description reported taken, in the log or in the notify
// message. The next run adds them.
TEST(SampleSetup, AnAreaPassedOverAddsNothing) {
    SysopBoard b;
    b.config = set_keywords(b.config, {{"USE4DOSDESCR", "NO"}});
    b.first_run();
    b.file("ABOUT.TXT", "Added before the archives");
    RunResult r = b.run({"KAVRIN_FAULT=read@descript.ion:1:EIO:999"});
    ASSERT_EQ(r.exit_code, 2) << r.output << b.log();
    std::string log = b.log();
    EXPECT_TRUE(testutil::holds_report(log, "Error: Skipping area no 1.")) << log;
    EXPECT_FALSE(contains(log, "File added")) << log;
    EXPECT_FALSE(contains(b.notify(), "File added")) << b.notify();
    EXPECT_FALSE(contains(b.notify(), "Description (")) << b.notify();
    EXPECT_TRUE(contains(r.output, "Files added  : 0")) << r.output;
    EXPECT_FALSE(contains(read_file(b.area("FILES.BBS")), "ABOUT.TXT"));

    r = b.run();
    ASSERT_EQ(r.exit_code, 0) << r.output << b.log();
    EXPECT_TRUE(contains(r.output, "Files added  : 4")) << r.output;
    log = b.log();
    for (const char* name : {"about.txt", "newarj.arj", "newup.zip", "readme.txt"}) {
        const std::string report = std::string("File added: \"") + name + "\". (Area no 1)";
        EXPECT_EQ(count_of(log, report), 1u) << log;
        EXPECT_EQ(count_of(b.notify(), report), 1u) << b.notify();
    }
}

// A description too long for the area file is reported cut, and counted in the
// summary, only where the run rewrites the area file: in an area whose area file the
// sample leaves alone (SKIPUPDATE 'CD*'), or in every area with UPDATEAREAFILE NO, the
// area file keeps its text and nothing is reported.
TEST(SampleSetup, OnlyARewrittenAreaFileReportsACut) {
    std::string words;
    while (words.size() < 1100) words += "abcdefgh ";
    const std::string line = testutil::dos_text({"BIG.ZIP " + words});
    const std::string summary =
        "* 1 description(s) or comment line(s) cut to fit the area file, named in the log.";
    for (const bool update : {true, false}) {
        SCOPED_TRACE(update ? "UPDATEAREAFILE YES" : "UPDATEAREAFILE NO");
        SysopBoard b;
        testutil::make_dirs(b.drive("Files/CDROM"));
        write_file(b.drive("ra/files.ra"), boardbuild::ra("Utilities", "d:\\files\\util", 10) +
                                               boardbuild::ra("CD-ROM 1", "d:\\files\\cdrom", 10));
        for (const char* dir : {"Files/Util/", "Files/CDROM/"}) {
            write_file(b.drive(std::string(dir) + "FILES.BBS"), line);
            write_file(b.drive(std::string(dir) + "BIG.ZIP"), "big");
        }
        if (!update) b.config = set_keywords(b.config, {{"UPDATEAREAFILE", "NO"}});
        const RunResult r = b.run();
        ASSERT_EQ(r.exit_code, 1) << r.output << b.log();
        const std::string log = b.log();
        const std::string notify = b.notify();
        const std::string cut =
            "File \"big.zip\" in area no 1: Description too long for the area file - cut.";
        EXPECT_EQ(count_of(squeezed(log), squeezed(cut)), update ? 1u : 0u) << log;
        EXPECT_EQ(count_of(notify, cut), update ? 1u : 0u) << notify;
        EXPECT_EQ(count_of(squeezed(log), squeezed(summary)), update ? 1u : 0u) << log;
        EXPECT_FALSE(contains(log, "area no 2: Description")) << log;
        EXPECT_FALSE(contains(notify, "area no 2: Description")) << notify;
        EXPECT_TRUE(contains(log, "Line too long")) << log;  // area 2 was read
        EXPECT_EQ(read_file(b.drive("Files/CDROM/FILES.BBS")), line);
        EXPECT_EQ(read_file(b.area("FILES.BBS")) == line, !update);
    }
}

// The sample's unpack lines, from cron: a ZIP or an ARJ that holds no description file
// is no failure, while a damaged ARJ is reported once a run in the log and the notify
// message, though the further file list of the sample comes to it again.
TEST(SampleSetup, TheSampleReportsOnlyADamagedArchiveOnceARun) {
    SysopBoard b;
    b.first_run();
    b.archive("zip", "PLAIN.ZIP", "");
    b.archive("arj", "PLAIN.ARJ", "");
    b.archive("arj", "DAMAGED.ARJ", "Never read");
    write_file(b.area("DAMAGED.ARJ"), read_file(b.area("DAMAGED.ARJ")).substr(0, 100));
    testutil::set_mtime(b.area("DAMAGED.ARJ"), kFileTime);
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const size_t before = b.log().size();
        const RunResult r = b.run();
        ASSERT_EQ(r.exit_code, run == 2 ? 0 : 1) << r.output << b.log();
        const std::string log = b.log().substr(before);
        EXPECT_EQ(count_of(log, "Unable to unpack"), 1u) << log;
        EXPECT_TRUE(contains(log, "Unable to unpack \"damaged.arj\". (Area no 1): errorlevel 2."))
            << log;
        const std::string notify = read_file(b.drive("ra/notify"));
        EXPECT_EQ(count_of(notify, "Unable to unpack"), 1u) << notify;
    }
    EXPECT_TRUE(contains(read_file(b.area("FILES.BBS")), "PLAIN.ZIP    No description available"));
}

// A ProBoard sysop who sets AREALISTPATH but leaves the sample's AREALISTTYPE RA: the
// run ends on the area list it cannot open, and the report says which type it was read
// for.
TEST(SampleSetup, AnAreaListThatCannotBeOpenedNamesItsType) {
    SysopBoard b;
    testutil::make_dirs(b.drive("pb"));
    b.config = set_keywords(b.config, {{"AREALISTPATH", "d:\\pb"}});
    const RunResult r = b.run();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    const std::string log = b.log();
    EXPECT_TRUE(contains(log, "Can't open \"d:\\pb\\files.ra\"")) << log;
    EXPECT_TRUE(holds_report(log, "Read for the area list of Remote Access (AREALISTTYPE RA)."))
        << log;
}
