// DOS paths over the host disk: drive map, separators, "..", case-insensitive lookup
// and its listing cache, status, attributes and the file-system operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/dirlock.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/hostfs.h"
#include "support/testutil.h"

namespace {

using testutil::file_exists;
using testutil::make_dirs;
using testutil::read_file;
using testutil::ScopedEnv;
using testutil::write_file;

void set_mtime(const std::string& path, time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A time well before now: a listing taken of a directory this old is trusted.
constexpr time_t kOldTime = 1000000000;

class DosFsTest : public ::testing::Test {
  protected:
    DosFsTest()
        : drive_c_("KAVRIN_DRIVE_C", root_.path().c_str()), drive_q_("KAVRIN_DRIVE_Q", nullptr) {
        dos::forget_directory_cache();
    }
    ~DosFsTest() override { dos::forget_directory_cache(); }

    std::string host(std::string_view dos_path) {
        std::string result;
        EXPECT_TRUE(dos::to_host_path(dos_path, result)) << dos_path;
        return result;
    }
    std::string at(const std::string& relative) const { return root_ / relative; }

    testutil::TempDir root_;
    ScopedEnv drive_c_;
    ScopedEnv drive_q_;
};

TEST_F(DosFsTest, MixedCaseTreeIsFoundIgnoringCase) {
    write_file(at("BBS/Files/UTIL/zeta.zip"), "z");
    make_dirs(at("BBS/Msg"));
    ASSERT_EQ(symlink("Files", at("BBS/Link").c_str()), 0);
    struct Case {
        const char* dos;
        const char* host;  // below the drive's root
    };
    const Case cases[] = {
        {"c:\\bbs\\files\\util\\zeta.zip", "/BBS/Files/UTIL/zeta.zip"},
        {"C:\\BBS\\FILES\\UTIL\\ZETA.ZIP", "/BBS/Files/UTIL/zeta.zip"},
        {"c:/bbs/files/util/Zeta.Zip", "/BBS/Files/UTIL/zeta.zip"},
        {"c:\\bbs\\files\\util\\", "/BBS/Files/UTIL"},
        {"c:\\bbs\\.\\files\\\\util", "/BBS/Files/UTIL"},
        // Written as on disk, whole or all but the last name.
        {"c:\\BBS\\Files\\UTIL\\zeta.zip", "/BBS/Files/UTIL/zeta.zip"},
        {"c:\\BBS\\.\\Files\\UTIL\\ZETA.ZIP", "/BBS/Files/UTIL/zeta.zip"},
        {"c:\\BBS\\Files\\UTIL\\new.zip", "/BBS/Files/UTIL/new.zip"},
        {"c:\\BBS\\Files\\UTIL\\zeta.zip\\Inner", "/BBS/Files/UTIL/zeta.zip/Inner"},
        {"c:\\BBS\\Link\\UTIL\\zeta.zip", "/BBS/Link/UTIL/zeta.zip"},
        {"c:\\bbs\\link\\util\\ZETA.ZIP", "/BBS/Link/UTIL/zeta.zip"},
        // Names that are not there keep their spelling, and so does everything below.
        {"c:\\bbs\\files\\util\\NEW.ZIP", "/BBS/Files/UTIL/NEW.ZIP"},
        {"c:\\bbs\\Nope\\util\\zeta.zip", "/BBS/Nope/util/zeta.zip"},
        // ".." climbs, but never above the drive's root.
        {"c:\\bbs\\files\\..\\msg", "/BBS/Msg"},
        {"c:\\..\\..\\bbs", "/BBS"},
        {"c:\\bbs\\..\\..\\..\\msg", "/msg"},
        {"c:\\", ""},
        {"c:", ""},
        {"c:bbs", "/BBS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host(c.dos), root_.path() + c.host) << c.dos;
    }
}

TEST_F(DosFsTest, UnmappedDrives) {
    std::string result;
    EXPECT_EQ(dos::to_host_path("q:\\files\\foo.zip", result).number(), 15);
    EXPECT_EQ(dos::to_host_path("Q:", result).number(), 15);

    ScopedEnv no_c("KAVRIN_DRIVE_C", nullptr);
    EXPECT_EQ(host("c:\\"), "/");
    EXPECT_EQ(host("C:\\TMP"), "/tmp");
    EXPECT_EQ(host("c:\\..\\tmp"), "/tmp");
}

TEST_F(DosFsTest, TheVariableThatMapsADrive) {
    EXPECT_EQ(dos::drive_variable("q:\\files\\foo.zip"), "KAVRIN_DRIVE_Q");
    EXPECT_EQ(dos::drive_variable("D:"), "KAVRIN_DRIVE_D");
    EXPECT_EQ(dos::drive_variable("/srv/bbs"), "");
    EXPECT_EQ(dos::drive_variable("files.bbs"), "");
}

TEST_F(DosFsTest, ReportDriveLetters) {
    ScopedEnv drive_d("KAVRIN_DRIVE_D", at("d").c_str());
    EXPECT_EQ(dos::report_drive_letter("d:\\files\\"), 'D');
    EXPECT_EQ(dos::report_drive_letter("c:\\files\\"), 'C');
    EXPECT_EQ(dos::report_drive_letter("q:\\files\\"), 'C');
    EXPECT_EQ(dos::report_drive_letter("/srv/bbs"), 'C');
    EXPECT_EQ(dos::report_drive_letter("files"), 'C');
    ScopedEnv no_c("KAVRIN_DRIVE_C", nullptr);
    EXPECT_EQ(dos::report_drive_letter("c:\\files\\"), 'C');
}

TEST_F(DosFsTest, DriveLettersMapToTheirOwnDirectories) {
    write_file(at("other/Area/x.txt"), "x");
    std::string mapped = at("other") + "/";  // a trailing slash in the value is dropped
    ScopedEnv drive_d("KAVRIN_DRIVE_D", mapped.c_str());
    EXPECT_EQ(host("d:\\area\\X.TXT"), at("other/Area/x.txt"));
    EXPECT_EQ(host("D:\\..\\..\\area"), at("other/Area"));
}

// A path without a drive letter is the host's up to its first backslash: those names
// are taken exactly as written, as a shell would; the DOS names the program joins on
// with a backslash are found ignoring case below them.
TEST_F(DosFsTest, HostPathsWithoutDriveLetter) {
    write_file(at("Home/KAVRIN.CFG"), "upper");
    write_file(at("home/kavrin.cfg"), "lower");
    write_file(at("BBS/Files/a.txt"), "a");
    struct Case {
        std::string given;
        const char* host;  // below the root
    };
    const std::string r = root_.path();
    const Case cases[] = {
        {r + "/Home\\kavrin.cfg", "/Home/KAVRIN.CFG"},
        {r + "/home\\KAVRIN.CFG", "/home/kavrin.cfg"},
        {r + "/Home/", "/Home"},
        {r + "/Home\\", "/Home"},
        // Host names that are not there as written are not matched to another case.
        {r + "/HOME\\kavrin.cfg", "/HOME/kavrin.cfg"},
        {r + "/Home/kavrin.cfg", "/Home/kavrin.cfg"},
        {r + "/bbs/files/A.TXT", "/bbs/files/A.TXT"},
        {r + "/BBS/Files\\A.TXT", "/BBS/Files/a.txt"},
        // From the first backslash on every name is a DOS name, whichever separator follows.
        {r + "\\bbs/FILES\\", "/BBS/Files"},
        {r + "/BBS\\files\\..\\FILES\\a.TXT", "/BBS/Files/a.txt"},
        {r + "/BBS/x/../Files\\A.TXT", "/BBS/Files/a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(host(c.given), r + c.host) << c.given;

    std::string old_cwd = dos::current_directory();
    ASSERT_EQ(chdir(at("BBS").c_str()), 0);
    std::string cwd = dos::current_directory();
    EXPECT_EQ(host("Files\\A.TXT"), cwd + "/Files/a.txt");
    EXPECT_EQ(host("files\\a.txt"), cwd + "/files/a.txt");
    EXPECT_EQ(host("Files/A.TXT"), cwd + "/Files/A.TXT");
    EXPECT_EQ(host("FILES"), cwd + "/Files");  // a bare name is a DOS name
    // A relative host path may leave the current directory.
    EXPECT_EQ(host("..\\bbs"), cwd);
    EXPECT_EQ(host("../BBS/Files\\A.TXT"), cwd + "/Files/a.txt");
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    // What the layer reports of a host path is what it finds there.
    EXPECT_FALSE(dos::path_exists(r + "/HOME\\kavrin.cfg"));
    EXPECT_TRUE(dos::path_exists(r + "/Home\\kavrin.cfg"));
    auto in = dos::DosFile::open(r + "/Home\\Kavrin.Cfg", "rt", dos::ShareMode::deny_none);
    ASSERT_TRUE(in);
    char text[8] = {};
    const dos::Result<size_t> got = in->read(text, 5);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 5u);
    EXPECT_EQ(std::string(text), "upper");
}

TEST_F(DosFsTest, SeveralCaseMatchesTakeTheFirstInByteOrderWithOneWarning) {
    write_file(at("area/readme.TXT"), "3");
    write_file(at("area/Readme.txt"), "2");
    write_file(at("area/README.TXT"), "1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(host("c:\\area\\ReadMe.Txt"), at("area/README.TXT"));
    EXPECT_EQ(host("c:\\area\\readme.txt"), at("area/README.TXT"));
    // An exact match wins without a warning.
    EXPECT_EQ(host("c:\\area\\Readme.txt"), at("area/Readme.txt"));
    std::string warnings = testing::internal::GetCapturedStderr();
    size_t first = warnings.find("README.TXT");
    ASSERT_NE(first, std::string::npos) << warnings;
    EXPECT_EQ(warnings.find('\n'), warnings.size() - 1) << warnings;
}

// The program hands the lookup its report (the log): the warning goes there, once,
// instead of to standard error.
TEST_F(DosFsTest, TheWarningOfSeveralCaseMatchesGoesToTheReportHandedOver) {
    write_file(at("Files/x"), "1");
    write_file(at("FILES/x"), "2");
    static std::vector<std::string> reported;
    reported.clear();
    dos::set_ambiguity_report(
        [](const std::string& dir, std::string_view name, const std::string& chosen) {
            reported.push_back(dir + "|" + std::string(name) + "|" + chosen);
        });
    testing::internal::CaptureStderr();
    EXPECT_EQ(host("c:\\files\\x"), at("FILES/x"));
    EXPECT_EQ(host("c:\\files\\x"), at("FILES/x"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    dos::set_ambiguity_report(nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{root_.path() + "|files|FILES"});
}

TEST_F(DosFsTest, ListingIsReusedWhileTheDirectoryIsUnchanged) {
    write_file(at("area/FOO.ZIP"), "f");
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\foo.zip"), at("area/FOO.ZIP"));
    // A file made behind the layer's back in the same directory time stays unseen:
    // the lookup works from the listing it already has.
    write_file(at("area/Bar.zip"), "b");
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\BAR.ZIP"), at("area/BAR.ZIP"));
    dos::forget_directory_cache();
    EXPECT_EQ(host("c:\\area\\BAR.ZIP"), at("area/Bar.zip"));
}

TEST_F(DosFsTest, ListingIsReadAgainWhenTheDirectoryTimeChanges) {
    write_file(at("area/FOO.ZIP"), "f");
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\foo.zip"), at("area/FOO.ZIP"));
    write_file(at("area/Bar.zip"), "b");  // the directory's time becomes now
    EXPECT_EQ(host("c:\\area\\BAR.ZIP"), at("area/Bar.zip"));
}

TEST_F(DosFsTest, ListingOfAFreshlyChangedDirectoryIsNotTrusted) {
    // A directory whose time is within a clock step of now may change again without a
    // new time, so its listing must not be kept. A time in whole seconds is what a file
    // system with a coarse clock (FAT, ext3) gives; its step is seconds long, which also
    // keeps this test independent of the machine's speed.
    write_file(at("area/FOO.ZIP"), "f");
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec coarse[2] = {{now.tv_sec + 1, 0}, {now.tv_sec + 1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("area").c_str(), coarse, 0), 0);
    EXPECT_EQ(host("c:\\area\\foo.zip"), at("area/FOO.ZIP"));
    write_file(at("area/Bar.zip"), "b");
    ASSERT_EQ(utimensat(AT_FDCWD, at("area").c_str(), coarse, 0), 0);
    EXPECT_EQ(host("c:\\area\\BAR.ZIP"), at("area/Bar.zip"));
}

TEST_F(DosFsTest, TheLayersOwnChangesRefreshTheListing) {
    make_dirs(at("area"));
    write_file(at("area/Old.txt"), "o");
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\x"), at("area/x"));  // listed once

    // Each change is followed by putting the directory's time back, so only the
    // layer's own bookkeeping can explain the new name being found.
    auto made = dos::DosFile::open("c:\\area\\Made.txt", "wt", dos::ShareMode::deny_none);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->close());
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\MADE.TXT"), at("area/Made.txt"));

    ASSERT_TRUE(dos::rename_path("c:\\area\\old.txt", "c:\\area\\Renamed.txt"));
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\RENAMED.TXT"), at("area/Renamed.txt"));
    EXPECT_EQ(host("c:\\area\\OLD.TXT"), at("area/OLD.TXT"));

    ASSERT_TRUE(dos::make_directory("c:\\area\\Sub"));
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\SUB"), at("area/Sub"));

    ASSERT_TRUE(dos::remove_file("c:\\area\\made.txt"));
    set_mtime(at("area"), kOldTime);
    EXPECT_EQ(host("c:\\area\\MADE.TXT"), at("area/MADE.TXT"));
}

TEST_F(DosFsTest, LookupsStayRightAcrossMoreDirectoriesThanTheCacheKeeps) {
    // A board has far more area directories than listings are kept: older listings
    // are dropped and read again, and every lookup still finds the name on disk.
    constexpr int kDirectories = 60;
    for (int i = 0; i < kDirectories; ++i) {
        const std::string dir = "area" + std::to_string(i);
        write_file(at(dir + "/File" + std::to_string(i) + ".Zip"), "f");
        write_file(at(dir + "/readme.TXT"), "2");
        write_file(at(dir + "/README.TXT"), "1");
        set_mtime(at(dir), kOldTime);
    }
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kDirectories; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(host("c:\\area" + n + "\\FILE" + n + ".ZIP"),
                      at("area" + n + "/File" + n + ".Zip"));
            EXPECT_EQ(host("c:\\area" + n + "\\Readme.Txt"), at("area" + n + "/README.TXT"));
            EXPECT_EQ(host("c:\\area" + n + "\\new.txt"), at("area" + n + "/new.txt"));
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(DosFsTest, StatusAndAttributes) {
    write_file(at("files/Plain.zip"), "12345");
    write_file(at("files/ReadOnly.zip"), "r");
    chmod(at("files/ReadOnly.zip").c_str(), 0444);
    write_file(at("files/.hidden"), "h");
    write_file(at("files/Descript.Ion"), "d");
    dos::add_hidden_name("descript.ion");
    make_dirs(at("files/Sub"));
    ASSERT_EQ(symlink("Plain.zip", at("files/link.zip").c_str()), 0);

    struct Case {
        const char* dos;
        uint8_t attributes;
    };
    const Case cases[] = {
        {"c:\\files\\plain.zip", 0x20}, {"c:\\files\\readonly.zip", 0x21},
        {"c:\\files\\.HIDDEN", 0x22},   {"c:\\files\\descript.ion", 0x22},
        {"c:\\files\\sub", 0x10},       {"c:\\files", 0x10},
    };
    for (const Case& c : cases) {
        uint8_t attributes = 0;
        EXPECT_TRUE(dos::get_attributes(c.dos, attributes)) << c.dos;
        EXPECT_EQ(attributes, c.attributes) << c.dos;
    }

    dos::FileStatus status;
    ASSERT_TRUE(dos::file_status("c:\\files\\PLAIN.ZIP", status));
    EXPECT_TRUE(status.is_regular);
    EXPECT_FALSE(status.is_symlink);
    EXPECT_EQ(status.size, 5u);
    ASSERT_TRUE(dos::file_status("c:\\files\\link.zip", status));
    EXPECT_TRUE(status.is_symlink);
    EXPECT_TRUE(status.is_regular);
    EXPECT_EQ(status.size, 5u);
    ASSERT_TRUE(dos::file_status("c:\\files\\link.zip", status, true));
    EXPECT_TRUE(status.is_symlink);
    EXPECT_FALSE(status.is_regular);

    EXPECT_TRUE(dos::is_directory("c:\\files\\SUB\\"));
    EXPECT_FALSE(dos::is_directory("c:\\files\\plain.zip"));
    EXPECT_TRUE(dos::path_exists("c:\\FILES\\plain.zip"));
}

TEST_F(DosFsTest, MissingFilesAndDirectoriesHaveTheirNumbers) {
    make_dirs(at("files"));
    struct Case {
        const char* dos;
        int number;
    };
    const Case cases[] = {
        {"c:\\files\\none.zip", 2}, {"c:\\FILES\\NONE.ZIP", 2},         {"c:\\files\\1234", 2},
        {"c:\\nodir\\none.zip", 3}, {"c:\\nodir\\deeper\\none.zip", 3},
    };
    for (const Case& c : cases) {
        dos::FileStatus status;
        const dos::Status found = dos::file_status(c.dos, status);
        EXPECT_FALSE(found) << c.dos;
        EXPECT_EQ(found.number(), c.number) << c.dos;
        EXPECT_FALSE(dos::path_exists(c.dos)) << c.dos;
    }
}

// The listings behind the lookup and the directory lock give the error they failed
// with: a missing directory (or a file in its place) is 3 to a listing; a directory
// another open holds locked is 5, a missing one 2. The process knows the directories it
// holds.
TEST_F(DosFsTest, ListingsAndDirectoryLocksGiveTheirError) {
    write_file(at("files/a.txt"), "a");
    for (const std::string& dir : {at("nodir"), at("files/a.txt")}) {
        EXPECT_EQ(dos::hostfs::directory_names(dir).number(), 3) << dir;
        EXPECT_EQ(dos::hostfs::directory_names_as_listed(dir).number(), 3) << dir;
        const std::vector<uint32_t>* by_folded = nullptr;
        EXPECT_EQ(dos::hostfs::directory_names_ignoring_case(dir, by_folded).number(), 3) << dir;
        std::string found;
        EXPECT_EQ(dos::hostfs::match_ignoring_case(dir, "A.TXT", found).number(), 3) << dir;
    }
    std::string found;
    const dos::Result<int> matches = dos::hostfs::match_ignoring_case(at("files"), "A.TXT", found);
    ASSERT_TRUE(matches);
    EXPECT_EQ(*matches, 1);
    EXPECT_EQ(found, "a.txt");

    std::unique_ptr<dos::DirectoryLock> lock, second;
    dos::Status failure;
    ASSERT_EQ(dos::DirectoryLock::try_take("c:\\files", lock, failure),
              dos::DirectoryLock::Result::taken);
    EXPECT_TRUE(failure);
    EXPECT_EQ(dos::DirectoryLock::try_take("c:\\FILES", second, failure),
              dos::DirectoryLock::Result::held);
    EXPECT_EQ(failure.number(), 5);
    EXPECT_TRUE(failure.lock_conflict());
    // This process holds it, under either name; a *.MSG directory that is the home is
    // held already.
    EXPECT_TRUE(dos::DirectoryLock::held_here("c:\\FILES\\"));
    EXPECT_FALSE(dos::DirectoryLock::held_here("c:\\"));
    EXPECT_FALSE(dos::DirectoryLock::held_here("c:\\nodir"));
    EXPECT_EQ(dos::DirectoryLock::try_take("c:\\nodir", second, failure),
              dos::DirectoryLock::Result::unavailable);
    EXPECT_EQ(failure.number(), 2);
    EXPECT_EQ(dos::DirectoryLock::try_take("q:\\", second, failure),
              dos::DirectoryLock::Result::unavailable);
    EXPECT_EQ(failure.number(), 15);
    EXPECT_EQ(second, nullptr);
    lock.reset();
    EXPECT_FALSE(dos::DirectoryLock::held_here("c:\\files"));
}

TEST_F(DosFsTest, SuccessCarriesNoErrorNumber) {
    write_file(at("files/a.txt"), "a");
    dos::FileStatus status;
    const dos::Status done[] = {
        dos::file_status("c:\\files\\A.TXT", status),
        dos::make_directory("c:\\files\\new"),
        dos::rename_path("c:\\files\\a.txt", "c:\\files\\b.txt"),
    };
    for (const dos::Status& call : done) {
        EXPECT_TRUE(call);
        EXPECT_EQ(call.number(), 0);
    }
    EXPECT_FALSE(dos::is_directory("c:\\files\\b.txt"));
}

TEST_F(DosFsTest, RenameKeepsAnExistingTargetUnlessAskedToReplace) {
    // Also where the file system has no rename that refuses a taken name (NFS): the
    // name is then taken by a hard link, which cannot replace a file made meanwhile.
    for (const bool without_flag : {true, false}) {
        SCOPED_TRACE(without_flag ? "without RENAME_NOREPLACE" : "with RENAME_NOREPLACE");
        dos::hostfs::rename_without_flag_for_test(without_flag);
        write_file(at("a/from.txt"), "from");
        write_file(at("a/To.txt"), "to");
        EXPECT_EQ(dos::rename_path("c:\\a\\from.txt", "c:\\a\\TO.TXT").number(), 35);
        EXPECT_EQ(read_file(at("a/from.txt")), "from");
        EXPECT_EQ(read_file(at("a/To.txt")), "to");
        EXPECT_TRUE(dos::rename_path("c:\\a\\from.txt", "c:\\a\\new.txt"));
        EXPECT_FALSE(file_exists(at("a/from.txt")));
        EXPECT_EQ(read_file(at("a/new.txt")), "from");
        std::remove(at("a/new.txt").c_str());
    }
    dos::hostfs::rename_without_flag_for_test(false);
    write_file(at("a/from.txt"), "from");

    EXPECT_TRUE(dos::rename_path("c:\\a\\from.txt", "c:\\a\\TO.TXT", true));
    EXPECT_FALSE(file_exists(at("a/from.txt")));
    EXPECT_EQ(read_file(at("a/To.txt")), "from");  // replaced under its name on disk

    EXPECT_EQ(dos::rename_path("c:\\a\\gone.txt", "c:\\a\\x.txt").number(), 2);
    EXPECT_EQ(dos::rename_path("c:\\a\\to.txt", "c:\\nodir\\x.txt").number(), 3);
}

TEST_F(DosFsTest, RenameAcrossFileSystemsIsNotSameDevice) {
    char templ[] = "/dev/shm/kavrin-test-XXXXXX";
    if (!mkdtemp(templ)) GTEST_SKIP() << "no /dev/shm";
    std::string other = templ;
    struct stat a, b;
    ASSERT_EQ(stat(root_.path().c_str(), &a), 0);
    ASSERT_EQ(stat(other.c_str(), &b), 0);
    if (a.st_dev == b.st_dev) {
        rmdir(other.c_str());
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    ScopedEnv drive_e("KAVRIN_DRIVE_E", other.c_str());
    write_file(at("f.txt"), "f");
    EXPECT_EQ(dos::rename_path("c:\\f.txt", "e:\\f.txt").number(), 17);
    EXPECT_TRUE(dos::copy_file("c:\\f.txt", "e:\\f.txt"));
    EXPECT_EQ(read_file(other + "/f.txt"), "f");
    unlink((other + "/f.txt").c_str());
    rmdir(other.c_str());
}

TEST_F(DosFsTest, CopyKeepsContentsModeAndTimeIntoANewFile) {
    std::string contents(200000, 'x');
    contents[123456] = 'y';
    write_file(at("src/Big.dat"), contents);
    chmod(at("src/Big.dat").c_str(), 0640);
    set_mtime(at("src/Big.dat"), 1234567890);
    make_dirs(at("dst"));

    ASSERT_TRUE(dos::copy_file("c:\\src\\big.dat", "c:\\dst\\big.dat"));
    EXPECT_EQ(read_file(at("dst/big.dat")), contents);
    struct stat st;
    ASSERT_EQ(stat(at("dst/big.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);

    write_file(at("dst/keep.dat"), "keep");
    EXPECT_EQ(dos::copy_file("c:\\src\\big.dat", "c:\\dst\\KEEP.DAT").number(), 35);
    EXPECT_EQ(read_file(at("dst/keep.dat")), "keep");
    EXPECT_EQ(dos::copy_file("c:\\src\\none.dat", "c:\\dst\\none.dat").number(), 2);
    EXPECT_FALSE(file_exists(at("dst/none.dat")));
}

TEST_F(DosFsTest, HardLinks) {
    write_file(at("a/one.txt"), "1");
    ASSERT_TRUE(dos::link_path("c:\\a\\ONE.TXT", "c:\\a\\two.txt"));
    struct stat one, two;
    ASSERT_EQ(stat(at("a/one.txt").c_str(), &one), 0);
    ASSERT_EQ(stat(at("a/two.txt").c_str(), &two), 0);
    EXPECT_EQ(one.st_ino, two.st_ino);
    EXPECT_EQ(dos::link_path("c:\\a\\one.txt", "c:\\a\\TWO.TXT").number(), 35);
}

TEST_F(DosFsTest, ClearAttributesGivesOwnerWriteButNeverFollowsALink) {
    write_file(at("a/ro.txt"), "r");
    chmod(at("a/ro.txt").c_str(), 0444);
    write_file(at("outside/target.txt"), "t");
    chmod(at("outside/target.txt").c_str(), 0444);
    ASSERT_EQ(symlink(at("outside/target.txt").c_str(), at("a/link.txt").c_str()), 0);

    EXPECT_TRUE(dos::clear_attributes("c:\\a\\RO.TXT"));
    uint8_t attributes = 0;
    ASSERT_TRUE(dos::get_attributes("c:\\a\\ro.txt", attributes));
    EXPECT_EQ(attributes, 0x20);
    struct stat st;
    ASSERT_EQ(stat(at("a/ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    EXPECT_TRUE(dos::clear_attributes("c:\\a\\link.txt"));
    ASSERT_EQ(stat(at("outside/target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(DosFsTest, SetReadOnlyTakesWriteFromAllButNeverFollowsALink) {
    write_file(at("a/rw.txt"), "w");
    chmod(at("a/rw.txt").c_str(), 0664);
    write_file(at("outside/target.txt"), "t");
    chmod(at("outside/target.txt").c_str(), 0644);
    ASSERT_EQ(symlink(at("outside/target.txt").c_str(), at("a/link.txt").c_str()), 0);

    EXPECT_TRUE(dos::set_read_only("c:\\a\\RW.TXT"));
    uint8_t attributes = 0;
    ASSERT_TRUE(dos::get_attributes("c:\\a\\rw.txt", attributes));
    EXPECT_EQ(attributes, 0x21);
    struct stat st;
    ASSERT_EQ(stat(at("a/rw.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    const dos::Status refused = dos::set_read_only("c:\\a\\link.txt");
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.link_refused());
    ASSERT_EQ(stat(at("outside/target.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(DosFsTest, DirectoriesAndRemoval) {
    ASSERT_TRUE(dos::make_directory("c:\\work"));
    EXPECT_EQ(dos::make_directory("c:\\WORK").number(), 35);
    EXPECT_EQ(dos::make_directory("c:\\nodir\\work").number(), 3);

    write_file(at("work/f.txt"), "f");
    write_file(at("target.txt"), "t");
    ASSERT_EQ(symlink(at("target.txt").c_str(), at("work/link").c_str()), 0);
    EXPECT_EQ(dos::remove_directory("c:\\work").number(), 35);

    EXPECT_TRUE(dos::remove_file("c:\\work\\F.TXT"));
    // A link is left alone, and so is what it names.
    const dos::Status refused = dos::remove_file("c:\\work\\LINK");
    EXPECT_EQ(refused.number(), 5);
    EXPECT_TRUE(refused.link_refused());
    EXPECT_TRUE(testutil::is_symlink(at("work/link")));
    EXPECT_TRUE(file_exists(at("target.txt")));
    ASSERT_EQ(unlink(at("work/link").c_str()), 0);
    const dos::Status gone = dos::remove_file("c:\\work\\f.txt");
    EXPECT_EQ(gone.number(), 2);
    EXPECT_FALSE(gone.link_refused());
    EXPECT_TRUE(dos::remove_directory("c:\\Work"));
    EXPECT_FALSE(file_exists(at("work")));
}

TEST_F(DosFsTest, FileTimes) {
    write_file(at("t.txt"), "t");
    ASSERT_TRUE(dos::set_file_time("c:\\T.TXT", 1700000000));
    dos::FileStatus status;
    ASSERT_TRUE(dos::file_status("c:\\t.txt", status));
    EXPECT_EQ(status.mtime, 1700000000);
    // The status itself is not clamped; the 32-bit fields of a scan are.
    ASSERT_TRUE(dos::set_file_time("c:\\t.txt", 0x100000000LL));
    ASSERT_TRUE(dos::file_status("c:\\t.txt", status));
    EXPECT_EQ(status.mtime, 0x100000000LL);
    EXPECT_EQ(dos::set_file_time("c:\\none.txt", 1).number(), 2);
}

TEST_F(DosFsTest, FreeSpaceOfADirectory) {
    uint64_t bytes = 0;
    ASSERT_TRUE(dos::free_space("c:\\", bytes));
    EXPECT_GT(bytes, 0u);
    uint64_t later = 0;
    ASSERT_TRUE(dos::free_space("c:\\not\\made\\yet\\", later));  // asked of the root
    EXPECT_GT(later, 0u);
    EXPECT_EQ(dos::free_space("q:\\", bytes).number(), 15);
}

TEST(DosFsHost, ProgramPathAndEnvironment) {
    std::string path = dos::program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_dosfs");

    ScopedEnv set("KAVRIN_TEST_VALUE", "abc");
    ScopedEnv empty("KAVRIN_TEST_EMPTY", "");
    ScopedEnv unset("KAVRIN_TEST_UNSET", nullptr);
    EXPECT_EQ(dos::get_env("KAVRIN_TEST_VALUE"), "abc");
    EXPECT_TRUE(dos::has_env("KAVRIN_TEST_EMPTY"));
    EXPECT_EQ(dos::get_env("KAVRIN_TEST_UNSET"), "");
    EXPECT_FALSE(dos::has_env("KAVRIN_TEST_UNSET"));
}

}  // namespace
