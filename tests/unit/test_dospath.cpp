// DOS paths in the program's own terms.
#include <gtest/gtest.h>

#include <cstdlib>

#include "source/dospath.h"
#include "support/capture.h"

using namespace kavrin;
using testutil::OutputCapture;
using testutil::write_file;

// dir_of_path keeps the directory with its trailing separator, lower-cased, and a bare name gives
// a lone backslash. add_backslash lower-cases, appends only when one is missing, and turns an
// empty path into a backslash. strip_trailing_backslashes removes every trailing backslash, both
// of them in the msg example.
TEST(PathHelpers, DirectoryPartsAndBackslashes) {
    EXPECT_EQ(dir_of_path("C:\\BBS\\FILES.BBS"), "c:\\bbs\\");
    EXPECT_EQ(dir_of_path("FILES.BBS"), "\\");
    EXPECT_EQ(dir_of_path("/var/log/kavrin.log"), "/var/log/");
    std::string p = "C:\\BBS";
    add_backslash(p);
    EXPECT_EQ(p, "c:\\bbs\\");
    add_backslash(p);
    EXPECT_EQ(p, "c:\\bbs\\");
    std::string host = "/srv/BBS/";
    add_backslash(host);
    EXPECT_EQ(host, "/srv/bbs/");
    std::string empty;
    add_backslash(empty);
    EXPECT_EQ(empty, "\\");
    std::string msg = "c:\\msg\\net\\\\";
    strip_trailing_backslashes(msg);
    EXPECT_EQ(msg, "c:\\msg\\net");
    // A drive-qualified name such as c:kavrin.log counts as bare. Any slash or backslash, or the
    // empty string, does not.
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
    // Only a dot after the last separator or drive colon starts an extension, so list.dir, bbs.d
    // and d:.lists stay whole. A name without an extension gets one appended.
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

TEST(PathHelpers, NameCharacters) {
    // Letters, digits, the listed punctuation and the listed high bytes are name characters.
    // Blank, dot, separators, wildcards, control bytes and the other high bytes shown are not.
    for (unsigned char c : std::string("AZaz09_^$~!#%&-{}()@'\x8E\x99\x9A\x84\x94\x81\xE1"))
        EXPECT_TRUE(is_name_char(c)) << int(c);
    for (unsigned char c : std::string(" .\\/:*?\t\x01\x80\xFF"))
        EXPECT_FALSE(is_name_char(c)) << int(c);
    for (const char* extension : {"Z", "ZIP", "a_1", "\x8E"})
        EXPECT_TRUE(is_name_extension(extension));
    // An extension must be one to three name characters, so an empty one, four characters, or any
    // dot or separator fails.
    for (const char* extension : {"", "ZIPX", "Z.P", "..", "A\\B", "A/B"})
        EXPECT_FALSE(is_name_extension(extension)) << extension;
}

TEST(PathHelpers, CheckDirReportsTheDirectoryTested) {
    OutputCapture out;
    testutil::make_dirs(out.dir() / "logs");
    // check_dir tests only the directory part, so the file need not exist, and an empty path
    // passes. A missing directory is logged with its label, the directory rather than the file,
    // and the text for error 2.
    EXPECT_EQ(check_dir(out.dir() / "logs/run.log", "LOGFILE"), PathCheck::ok);
    EXPECT_EQ(check_dir("", "LOGFILE"), PathCheck::ok);
    EXPECT_EQ(check_dir(out.dir() / "nowhere/run.log", "LOGFILE"), PathCheck::missing);
    std::string expected =
        "LOGFILE \"" + out.dir().path() + "/nowhere\": Error no 2: No such file or directory.";
    EXPECT_NE(out.logged().find(expected), std::string::npos) << out.logged();
}

TEST(PathHelpers, ResolveHomeFilePrefersTheCurrentDirectory) {
    OutputCapture out;
    testutil::TempDir home;
    write_file(out.dir() / "comment.lst", "x");
    write_file(home / "nokill.lst", "x");
    char old_cwd[4096];
    ASSERT_TRUE(getcwd(old_cwd, sizeof old_cwd));
    // Changing into the capture directory puts comment.lst in the current directory, where
    // resolve_home_file looks first.
    ASSERT_EQ(chdir(out.dir().path().c_str()), 0);
    std::string home_dir = home.path() + "/";
    std::string result;
    // A hit in the current directory returns the name exactly as given. Otherwise the result is
    // the home directory plus the lower-cased name.
    EXPECT_EQ(resolve_home_file(result, "COMMENT.LST", "list", home_dir), PathCheck::ok);
    EXPECT_EQ(result, "COMMENT.LST");  // found in the current directory, case kept
    EXPECT_EQ(resolve_home_file(result, "NOKILL.LST", "list", home_dir), PathCheck::ok);
    EXPECT_EQ(result, home_dir + "nokill.lst");
    EXPECT_EQ(resolve_home_file(result, "MISSING.LST", "", home_dir), PathCheck::missing);
    EXPECT_EQ(out.logged(), "");  // an empty label reports nothing
    std::string log = "kavrin.log";
    // resolve_home_dir places a bare log name under the home directory and rewrites the string in
    // place.
    EXPECT_EQ(resolve_home_dir(log, "LOGFILE", home_dir), PathCheck::ok);
    EXPECT_EQ(log, home_dir + "kavrin.log");
    ASSERT_EQ(chdir(old_cwd), 0);
}
