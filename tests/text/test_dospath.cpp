// DOS paths in the program's own terms.
#include <gtest/gtest.h>

#include <cstdlib>

#include "files/pathcheck.h"
#include "support/capture.h"
#include "text/dospath.h"

using namespace kavrin;
using testutil::OutputCapture;
using testutil::write_file;

TEST(PathHelpers, DirectoryPartsAndBackslashes) {
    // A DOS path comes back lower-cased, up to and including its last backslash; a bare name has
    // the root "\" as its directory.
    EXPECT_EQ(dir_of_path("C:\\BBS\\FILES.BBS"), "c:\\bbs\\");
    EXPECT_EQ(dir_of_path("FILES.BBS"), "\\");
    // A host path keeps its case; the directory ends in a backslash, below which the
    // program's names are DOS names.
    EXPECT_EQ(dir_of_path("/var/Log/kavrin.log"), "/var/Log\\");
    // Only the names after the first backslash are DOS names and are lowered; the host part
    // "/srv/BBS" keeps its case.
    EXPECT_EQ(dir_of_path("/srv/BBS\\FILES\\A.ZIP"), "/srv/BBS\\files\\");
    // The name is taken as it is spelt, whichever separator stands before it.
    EXPECT_EQ(name_of_path("/srv/BBS\\files\\A.Zip"), "A.Zip");
    EXPECT_EQ(name_of_path("/srv/BBS/Files.bbs"), "Files.bbs");
    EXPECT_EQ(name_of_path("FILES.BBS"), "FILES.BBS");
    std::string p = "C:\\BBS";
    add_backslash(p);
    EXPECT_EQ(p, "c:\\bbs\\");
    // A second call leaves the path as it is: the backslash is added only when missing.
    add_backslash(p);
    EXPECT_EQ(p, "c:\\bbs\\");
    // Whether the host path ends in "/", in a name or in "\", the result ends in a single
    // backslash, so a trailing "/" is replaced rather than doubled.
    for (std::string host : {"/srv/BBS/", "/srv/BBS", "/srv/BBS\\"}) {
        add_backslash(host);
        EXPECT_EQ(host, "/srv/BBS\\");
    }
    // The last "/" of a host path becomes a backslash, so the last name is treated as a DOS name.
    // A path that already has a backslash, or a drive path such as "c:/squish/files", is left
    // unchanged.
    EXPECT_EQ(with_dos_last_name("/srv/Squish/FILES"), "/srv/Squish\\FILES");
    EXPECT_EQ(with_dos_last_name("/srv/Squish\\FILES"), "/srv/Squish\\FILES");
    EXPECT_EQ(with_dos_last_name("c:/squish/files"), "c:/squish/files");
    // The root "/" and an empty path both become the DOS root "\".
    std::string root = "/";
    add_backslash(root);
    EXPECT_EQ(root, "\\");
    std::string empty;
    add_backslash(empty);
    EXPECT_EQ(empty, "\\");
    // Every trailing backslash goes, here both of the doubled pair.
    std::string msg = "c:\\msg\\net\\\\";
    strip_trailing_backslashes(msg);
    EXPECT_EQ(msg, "c:\\msg\\net");
    // A drive prefix such as "c:" still counts as bare; any "/" or "\" does not, and neither does
    // an empty name.
    EXPECT_TRUE(is_bare_name("kavrin.log"));
    EXPECT_TRUE(is_bare_name("c:kavrin.log"));
    EXPECT_FALSE(is_bare_name("/var/log/kavrin.log"));
    EXPECT_FALSE(is_bare_name("logs\\kavrin.log"));
    EXPECT_FALSE(is_bare_name(""));
}

TEST(PathHelpers, WithExtensionChangesOnlyTheFileNamesOwn) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Only the last name gets the new extension, added or replacing the old one. A dot in a
    // directory ("list.dir", "bbs.d", "d:.lists") is not taken for the extension.
    for (const Case& c : {Case{"d:\\lists\\info.txt", "d:\\lists\\info.ans"},
                          Case{"d:\\lists\\info", "d:\\lists\\info.ans"},
                          Case{"d:\\list.dir\\info", "d:\\list.dir\\info.ans"},
                          Case{"/srv/bbs.d/info", "/srv/bbs.d/info.ans"},
                          Case{"/srv/bbs.d/info.txt", "/srv/bbs.d/info.ans"},
                          Case{"d:.lists\\info", "d:.lists\\info.ans"},
                          Case{"c:info", "c:info.ans"},
                          Case{"info", "info.ans"}})
        EXPECT_EQ(with_extension(c.path, "ans"), c.expected) << c.path;
}

TEST(PathHelpers, OnlyDosNamesAreLowerCased) {
    struct Case {
        const char* given;
        const char* lowered;
    };
    // A path without "/" is lowered whole. In a host path, only the names after its first
    // backslash are lowered, so "Logs/Run.Log" is left as it is.
    const Case cases[] = {
        {"C:\\BBS\\Files.BBS", "c:\\bbs\\files.bbs"},
        {"KAVRIN.LOG", "kavrin.log"},
        {"/srv/BBS/Kavrin.Log", "/srv/BBS/Kavrin.Log"},
        {"/srv/BBS\\Temp.000\\TMP.MSG", "/srv/BBS\\temp.000\\tmp.msg"},
        {"Logs/Run.Log", "Logs/Run.Log"},
        {"\\BBS\\LOGS", "\\bbs\\logs"},
    };
    for (const Case& c : cases) {
        std::string path = c.given;
        lower_dos_names(path);
        EXPECT_EQ(path, c.lowered) << c.given;
    }
}

// A report names a host path as the host has it, to be pasted into a shell: "/"
// between the names, each name that is there as it is on disk.
TEST(PathHelpers, ReportsShowHostPathsAsOnDisk) {
    testutil::TempDir dir;
    write_file(dir / "Home/KAVRIN.CFG", "x");
    // A lower-case twin of Home: the cases below show that the host part is kept as written, not
    // looked up on disk.
    testutil::make_dirs(dir / "home");
    const std::string d = dir.path();
    struct Case {
        std::string given;
        std::string shown;
        std::string shown_lower;
    };
    // shown_path turns each backslash into "/" and respells each DOS name found on disk, ignoring
    // case, as the disk spells it ("kavrin.cfg" to "KAVRIN.CFG"). A name not on disk stays as
    // given. shown_lowname lowers such names instead ("TMP00001.MSG" to "tmp00001.msg"). A pure
    // DOS path is shown unchanged, or lowered.
    const Case cases[] = {
        {d + "/Home\\kavrin.cfg", d + "/Home/KAVRIN.CFG", d + "/Home/KAVRIN.CFG"},
        {d + "/Home\\temp.000\\TMP00001.MSG", d + "/Home/temp.000/TMP00001.MSG",
         d + "/Home/temp.000/tmp00001.msg"},
        {d + "/Home\\", d + "/Home/", d + "/Home/"},
        {"C:\\BBS\\Files.BBS", "C:\\BBS\\Files.BBS", "c:\\bbs\\files.bbs"},
        {"KAVRIN.CFG", "KAVRIN.CFG", "kavrin.cfg"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_path(c.given), c.shown) << c.given;
        EXPECT_EQ(shown_lowname(c.given), c.shown_lower) << c.given;
    }
}

TEST(PathHelpers, NameCharacters) {
    // The bytes above 0x7F listed here are accepted, while 0x80 and 0xFF are not; so are the
    // blank, the dot, separators, wildcards and control characters.
    for (unsigned char c : std::string("AZaz09_^$~!#%&-{}()@'\x8E\x99\x9A\x84\x94\x81\xE1"))
        EXPECT_TRUE(is_name_char(c)) << int(c);
    for (unsigned char c : std::string(" .\\/:*?\t\x01\x80\xFF"))
        EXPECT_FALSE(is_name_char(c)) << int(c);
    // An extension is one to three name characters: an empty one, four characters, or any dot or
    // separator fails.
    for (const char* extension : {"Z", "ZIP", "a_1", "\x8E"})
        EXPECT_TRUE(is_name_extension(extension));
    for (const char* extension : {"", "ZIPX", "Z.P", "..", "A\\B", "A/B"})
        EXPECT_FALSE(is_name_extension(extension)) << extension;
}

TEST(PathHelpers, CheckDirReportsTheDirectoryTested) {
    OutputCapture out;
    testutil::make_dirs(out.dir() / "logs");
    // The directory of the path is tested, not the file; an empty path counts as ok.
    EXPECT_EQ(check_dir(out.dir() / "logs/run.log", "LOGFILE"), PathCheck::ok);
    EXPECT_EQ(check_dir("", "LOGFILE"), PathCheck::ok);
    // A missing directory is reported with its label, the directory and the system's error number
    // and text.
    EXPECT_EQ(check_dir(out.dir() / "nowhere/run.log", "LOGFILE"), PathCheck::missing);
    std::string expected =
        "LOGFILE \"" + out.dir().path() + "/nowhere\": Error no 2: No such file or directory.";
    EXPECT_NE(out.logged().find(expected), std::string::npos) << out.logged();
    // A host directory is the one written, not another of its names in another case.
    EXPECT_EQ(check_dir(out.dir() / "Logs\\run.log", "LOGFILE"), PathCheck::missing);
    EXPECT_NE(out.logged().find("LOGFILE \"" + out.dir().path() + "/Logs\": Error no 2"),
              std::string::npos)
        << out.logged();
}

TEST(PathHelpers, ResolveHomeFilePrefersTheCurrentDirectory) {
    OutputCapture out;
    testutil::TempDir home;
    write_file(out.dir() / "comment.lst", "x");
    write_file(home / "nokill.lst", "x");
    char old_cwd[4096];
    ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
    // resolve_home_file looks in the current directory first, so the test moves there and returns
    // at the end.
    ASSERT_EQ(chdir(out.dir().path().c_str()), 0);
    std::string home_dir = home.path();
    add_backslash(home_dir);
    std::string result;
    EXPECT_EQ(resolve_home_file(result, "COMMENT.LST", "list", home_dir), PathCheck::ok);
    EXPECT_EQ(result, "COMMENT.LST");  // found in the current directory, case kept
    EXPECT_EQ(resolve_home_file(result, "NOKILL.LST", "list", home_dir), PathCheck::ok);
    // Not found in the current directory, the name goes under the home directory, lower-cased,
    // where "nokill.lst" lies.
    EXPECT_EQ(result, home_dir + "nokill.lst");
    EXPECT_EQ(resolve_home_file(result, "MISSING.LST", "", home_dir), PathCheck::missing);
    EXPECT_EQ(out.logged(), "");  // an empty label reports nothing
    std::string log = "kavrin.log";
    // A bare log name is put into the home directory and lowered.
    EXPECT_EQ(resolve_home_dir(log, "LOGFILE", home_dir), PathCheck::ok);
    EXPECT_EQ(log, home_dir + "kavrin.log");
    ASSERT_EQ(chdir(old_cwd), 0);
}

// A home directory in mixed case beside its lower-case twin: the names the run reads
// and makes go into the one named, found there ignoring their case.
TEST(PathHelpers, AMixedCaseHomeIsTheOneNamed) {
    OutputCapture out;
    write_file(out.dir() / "Home/NOKILL.LST", "x");
    write_file(out.dir() / "home/nokill.lst", "x");
    std::string home_dir = out.dir() / "Home";
    add_backslash(home_dir);
    std::string result;
    // The file is found in Home ignoring case, though "home" also holds one.
    EXPECT_EQ(resolve_home_file(result, "NoKill.Lst", "list", home_dir), PathCheck::ok);
    EXPECT_EQ(shown_path(result), out.dir() / "Home/NOKILL.LST");
    std::string log = "Kavrin.Log";
    EXPECT_EQ(resolve_home_dir(log, "LOGFILE", home_dir), PathCheck::ok);
    // The log does not exist yet, so its name stays in the lowered form resolve_home_dir gave it.
    EXPECT_EQ(shown_path(log), out.dir() / "Home/kavrin.log");
    std::string upper_home = out.dir() / "HOME";
    add_backslash(upper_home);
    // The home directory itself is not matched ignoring case: "HOME" does not exist.
    EXPECT_EQ(resolve_home_file(result, "NOKILL.LST", "list", upper_home), PathCheck::missing);
}
