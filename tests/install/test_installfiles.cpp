// The installer's file work on a drive mapped into a temporary directory: numbered
// backups, moving files into place in both modes, and failed renames.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "install/installfiles.h"
#include "platform/dosfs.h"
#include "platform/faults.h"
#include "support/testutil.h"

namespace {

using install::InstallMode;
using install::Language;
using testutil::read_file;
using testutil::write_file;

// Collects everything the installer prints, so a test can search it for a message such as "Renamed
// old file to ..." or "Installiere ...".
class RecordingView : public install::UnpackView {
  public:
    // Each message is appended with nothing in between, so texts from several calls run together;
    // the tests search with find rather than comparing the whole text.
    void print(const std::string& text) override { shown += text; }
    std::string shown;
};

class InstallFilesTest : public ::testing::Test {
  protected:
    // Disarms any injected fault after every test, so a fault armed by a test that stopped early
    // cannot make a later test's rename fail.
    void TearDown() override { dos::faults::disarm(); }

    // A file on drive X:, by its host path below the mapped directory.
    std::string host(const std::string& relative) const { return dir / relative; }
    // Creates the parent directories first: everything in the host path up to its last '/'. For
    // "t1/kavrin.cfg" that is the "t1" directory under the mapped directory.
    void put(const std::string& relative, const std::string& contents) {
        testutil::make_dirs(host(relative).substr(0, host(relative).rfind('/')));
        write_file(host(relative), contents);
    }

    // Declared before drive because members are built in declaration order, and drive needs this
    // directory's path.
    testutil::TempDir dir;
    // Sets KAVRIN_DRIVE_X to the temporary directory for the fixture's lifetime, so a DOS path
    // "x:\t1\kavrin.cfg" lands on host file "<dir>/t1/kavrin.cfg".
    testutil::ScopedEnv drive{"KAVRIN_DRIVE_X", dir.path().c_str()};
    RecordingView view;
};

TEST_F(InstallFilesTest, BackupTakesTheFirstFreeNumberOfTheFileName) {
    struct Case {
        // Only the first name is backed up. The others take up backup numbers in advance, so the
        // expected number is the next one free.
        std::vector<std::string> existing;  // below the drive; the first is backed up
        std::string path;                   // DOS path of the file to back up
        std::string backup;                 // host name it ends up under
    };
    // Trace of the naming: an extension keeps its first two letters and its last letter becomes
    // the number ("cfg" becomes "cf0", then "cf1" once cf0 exists). A name without an extension
    // gets ".000", then ".001".
    const std::vector<Case> cases = {
        {{"t1/kavrin.cfg"}, "x:\\t1\\kavrin.cfg", "t1/kavrin.cf0"},
        {{"t2/kavrin.cfg", "t2/kavrin.cf0"}, "x:\\t2\\kavrin.cfg", "t2/kavrin.cf1"},
        {{"t3/readme"}, "x:\\t3\\readme", "t3/readme.000"},
        {{"t4/readme", "t4/readme.000"}, "x:\\t4\\readme", "t4/readme.001"},
        // A dot in a directory name is no extension of the file.
        {{"t5.v2/readme"}, "x:\\t5.v2\\readme", "t5.v2/readme.000"},
    };
    // Every case uses its own directory on the same drive, t1 to t5, so files from one case never
    // take a number another case expects.
    for (const Case& c : cases) {
        for (const std::string& f : c.existing) put(f, "old " + f);
        // A result of 0 means the backup succeeded. The contents check below shows the file itself
        // was moved, not a new one made.
        EXPECT_EQ(install::backup_old_file(c.path, Language::english, view), 0) << c.path;
        EXPECT_EQ(read_file(host(c.backup)), "old " + c.existing[0]) << c.path;
        // The original name is gone afterwards: the backup renames the file rather than copying
        // it.
        EXPECT_FALSE(testutil::file_exists(host(c.existing[0]))) << c.path;
    }
    // Ten numbers used: the eleventh backup is kavrin.c10.
    for (int n = 0; n < 10; ++n) put("t6/kavrin.cf" + std::to_string(n), "x");
    // With cf0 to cf9 taken, the number grows to two digits and replaces the last two letters:
    // "cfg" becomes "c10".
    put("t6/kavrin.cfg", "cfg");
    EXPECT_EQ(install::backup_old_file("x:\\t6\\kavrin.cfg", Language::english, view), 0);
    EXPECT_EQ(read_file(host("t6/kavrin.c10")), "cfg");
    // The message gives the backup's DOS path, not its host path.
    EXPECT_NE(view.shown.find("Renamed old file to \"x:\\t6\\kavrin.c10\"."), std::string::npos);
    // Nothing to back up.
    EXPECT_EQ(install::backup_old_file("x:\\t6\\none.txt", Language::english, view), 0);
}

// Upgrade mode: the old configuration file is kept under the next free number. kavrin.cf0 exists,
// so it becomes cf1. The build file and files in subdirectories are replaced without a backup, and
// files that are not in src are left alone.
TEST_F(InstallFilesTest, UpgradeKeepsOldFilesAndReplacesProgramFiles) {
    put("src/kavrin.cfg", "new cfg");
    put("src/kvr386-e", "new build");
    put("src/supfiles/english.arj", "new arj");
    put("dst/kavrin.cfg", "old cfg");
    put("dst/kavrin.cf0", "older cfg");
    put("dst/kvr386-e", "old build");
    put("dst/supfiles/english.arj", "old arj");
    put("dst/other.txt", "other");
    // Makes the old configuration file read-only, to show that moving it aside for the backup
    // still succeeds.
    chmod(host("dst/kavrin.cfg").c_str(), 0444);

    // The result is empty when every file was moved; otherwise it describes the one that failed.
    const auto failure = install::move_into_place("x:\\src", "x:\\dst", InstallMode::upgrade,
                                                  Language::english, view);
    EXPECT_FALSE(failure.has_value());
    EXPECT_EQ(read_file(host("dst/kavrin.cfg")), "new cfg");
    EXPECT_EQ(read_file(host("dst/kavrin.cf1")), "old cfg");
    EXPECT_EQ(read_file(host("dst/kavrin.cf0")), "older cfg");
    EXPECT_EQ(read_file(host("dst/kvr386-e")), "new build");
    EXPECT_FALSE(testutil::file_exists(host("dst/kvr386-e.000")));
    // Inside subdirectories files are replaced.
    EXPECT_EQ(read_file(host("dst/supfiles/english.arj")), "new arj");
    // The only name left in supfiles shows that no numbered backup was made there.
    EXPECT_EQ(testutil::names_in(host("dst/supfiles")), std::vector<std::string>{"english.arj"});
    EXPECT_EQ(read_file(host("dst/other.txt")), "other");
    EXPECT_NE(view.shown.find("Installing \"x:\\dst\\kavrin.cfg\""), std::string::npos);
}

TEST_F(InstallFilesTest, ReplaceModeOverwritesReadOnlyFilesWithoutBackups) {
    put("src/kavrin.cfg", "new cfg");
    put("dst/kavrin.cfg", "old cfg");
    chmod(host("dst/kavrin.cfg").c_str(), 0444);
    // German is chosen so the check below also covers the translated message text.
    const auto failure = install::move_into_place("x:\\src", "x:\\dst", InstallMode::replace,
                                                  Language::german, view);
    EXPECT_FALSE(failure.has_value());
    // dst holds nothing but the new file: replace mode makes no backup, even of a read-only file.
    EXPECT_EQ(testutil::names_in(host("dst")), std::vector<std::string>{"kavrin.cfg"});
    EXPECT_EQ(read_file(host("dst/kavrin.cfg")), "new cfg");
    EXPECT_NE(view.shown.find("Installiere \"x:\\dst\\kavrin.cfg\""), std::string::npos);
}

// A file that cannot be renamed into place keeps the old file and is reported, in
// every mode and in subdirectories too.
TEST_F(InstallFilesTest, AFailedRenameKeepsTheOldFileAndIsReported) {
    struct Case {
        InstallMode mode;
        std::string name;  // below src/ and dst/
    };
    // One case per install mode. The last case is a file in a subdirectory, to show failures there
    // are reported too.
    const std::vector<Case> cases = {
        {InstallMode::replace, "kavrin.cfg"},
        {InstallMode::upgrade, "kvr286-d"},
        {InstallMode::proceed, "supfiles/deutsch.arj"},
    };
    for (const Case& c : cases) {
        // A fresh directory mapped to drive Y for each case; the TempDir and the mapping both end
        // with the loop iteration, so no files carry over between cases.
        testutil::TempDir d;
        testutil::ScopedEnv map("KAVRIN_DRIVE_Y", d.path().c_str());
        testutil::make_dirs(d / "src/supfiles");
        testutil::make_dirs(d / "dst/supfiles");
        write_file(d / ("src/" + c.name), "new");
        write_file(d / ("dst/" + c.name), "old");
        // The bare file name after the last '/'. For "kavrin.cfg" rfind gives npos and npos + 1
        // wraps to 0, so the whole name is kept; "supfiles/deutsch.arj" gives "deutsch.arj".
        const std::string base = c.name.substr(c.name.rfind('/') + 1);
        // Makes renames of a file named base fail with EACCES while the fault is armed.
        dos::faults::arm({dos::faults::Op::rename, base, 1, 1, EACCES});
        const auto failure =
            install::move_into_place("y:\\src", "y:\\dst", c.mode, Language::english, view);
        // Disarmed right after the call, before any checks, so an ASSERT that leaves the test
        // early cannot leave the fault in place for the next case.
        dos::faults::disarm();
        ASSERT_TRUE(failure.has_value()) << c.name;
        // The injected EACCES comes back as error 5 in the failure. The path in the failure names
        // the file whose rename failed.
        EXPECT_EQ(failure->error, 5) << c.name;
        EXPECT_NE(failure->path.find(base), std::string::npos) << failure->path;
        EXPECT_EQ(read_file(d / ("dst/" + c.name)), "old") << c.name;
    }
}

// check_existing reports nothing for an empty directory, one holding only subdirectories, or one
// holding a single file. Two plain files give other_files. A file named kavrin, in any case, gives
// installation, even alongside other files.
TEST_F(InstallFilesTest, ExistingInstallationIsTheProgramFile) {
    struct Case {
        std::vector<std::string> files;
        install::Existing expected;
    };
    const std::vector<Case> cases = {
        {{}, install::Existing::nothing},
        {{"sub/a.txt", "sub2/b.txt"}, install::Existing::nothing},
        {{"one.txt"}, install::Existing::nothing},
        {{"one.txt", "two.txt"}, install::Existing::other_files},
        {{"KAVRIN"}, install::Existing::installation},
        {{"kavrin", "a.txt", "b.txt"}, install::Existing::installation},
    };
    // Counts the cases so each one gets a fresh directory t0, t1, and so on.
    int n = 0;
    for (const Case& c : cases) {
        const std::string target = "t" + std::to_string(n++);
        // Created explicitly so the case with no files still has a directory to check.
        testutil::make_dirs(host(target));
        for (const std::string& f : c.files) put(target + "/" + f, "x");
        EXPECT_EQ(install::check_existing("x:\\" + target), c.expected) << target;
    }
}

// temp.000 already exists, so the first free number is 001. If the parent directory is missing,
// nothing is created and the result is empty.
TEST_F(InstallFilesTest, TemporaryDirectoryTakesTheFirstFreeNumber) {
    testutil::make_dirs(host("t/temp.000"));
    // value_or("") turns an empty result into a plain mismatch instead of an exception.
    EXPECT_EQ(install::make_temp_dir("x:\\t").value_or(""), "x:\\t\\temp.001");
    EXPECT_TRUE(dos::is_directory("x:\\t\\temp.001"));
    EXPECT_FALSE(install::make_temp_dir("x:\\missing\\t"));
}

// 486 maps to the 386 build. The suffix is -e for English and -d for German.
TEST(InstallNames, BuildsAndTrailingBackslashes) {
    EXPECT_STREQ(install::build_name(286, Language::english), "kvr286-e");
    EXPECT_STREQ(install::build_name(286, Language::german), "kvr286-d");
    EXPECT_STREQ(install::build_name(386, Language::english), "kvr386-e");
    EXPECT_STREQ(install::build_name(486, Language::german), "kvr386-d");
    // Every trailing backslash is removed; a string made only of backslashes becomes empty, and
    // backslashes inside the name stay. The structured binding copies each pair, so the call
    // changes only the loop's copy.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"\\kavrin\\\\", "\\kavrin"}, {"\\\\\\", ""}, {"a\\b", "a\\b"}}) {
        install::strip_trailing_backslashes(in);
        EXPECT_EQ(in, out);
    }
}

}  // namespace
