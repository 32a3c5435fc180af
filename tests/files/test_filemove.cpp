// Moving a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "files/filemove.h"
#include "platform/doserr.h"
#include "support/capture.h"

using namespace kavrin;
using testutil::file_exists;
using testutil::OutputCapture;
using testutil::read_file;
using testutil::write_file;

TEST(MoveFile, RenamesReplacesAndCrossesFileSystems) {
    OutputCapture out;
    std::string a = out.dir() / "a.txt";
    std::string b = out.dir() / "b.txt";
    write_file(a, "first");
    EXPECT_TRUE(move_file(a, b));
    EXPECT_FALSE(file_exists(a));
    EXPECT_EQ(read_file(b), "first");

    // An existing target is replaced; the source goes only afterwards.
    write_file(a, "second");
    EXPECT_TRUE(move_file(a, b));
    EXPECT_FALSE(file_exists(a));
    EXPECT_EQ(read_file(b), "second");

    // Across file systems the file is copied with its date, then the source removed.
    char shm_templ[] = "/dev/shm/kavrin-test-XXXXXX";
    ASSERT_NE(mkdtemp(shm_templ), nullptr);
    std::string other = std::string(shm_templ) + "/moved.txt";
    struct timespec times[2] = {{0, UTIME_OMIT}, {740000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
    EXPECT_TRUE(move_file(b, other));
    EXPECT_FALSE(file_exists(b));
    EXPECT_EQ(read_file(other), "second");
    struct stat st;
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 740000000);
    write_file(b, "third");
    EXPECT_TRUE(move_file(other, b));  // across file systems over an existing target
    EXPECT_EQ(read_file(b), "second");
    rmdir(shm_templ);

    // A target that is the source under another spelling: nothing is lost.
    EXPECT_TRUE(move_file(b, out.dir().path() + "\\B.TXT"));
    EXPECT_EQ(read_file(b), "second");

    EXPECT_FALSE(move_file(out.dir() / "missing.txt", b));
    EXPECT_NE(
        out.logged().find("Unable to move \"" + out.dir().path() + "/missing.txt\"! Error no 2"),
        std::string::npos)
        << out.logged();
    EXPECT_EQ(read_file(b), "second");
}

// A move to a free name never replaces: a taken name (in any case, on this file
// system or another) leaves both files as they were and reports nothing. The names
// joined onto the directory are DOS names, matched ignoring case.
TEST(MoveFile, AMoveToAFreeNameNeverReplaces) {
    OutputCapture out;
    char shm_templ[] = "/dev/shm/kavrin-test-XXXXXX";
    ASSERT_NE(mkdtemp(shm_templ), nullptr);
    const std::string source = out.dir() / "new.zip";
    for (const std::string& dir : {out.dir().path(), std::string(shm_templ)}) {
        SCOPED_TRACE(dir);
        write_file(source, "new");
        write_file(dir + "/OLD.ZIP", "earlier");
        EXPECT_EQ(move_file_to_free_name(source, dir + "\\old.zip"), FreeMove::name_taken);
        EXPECT_EQ(read_file(source), "new");
        EXPECT_EQ(read_file(dir + "/OLD.ZIP"), "earlier");
        EXPECT_EQ(move_file_to_free_name(source, dir + "\\old~1.zip"), FreeMove::moved);
        EXPECT_FALSE(file_exists(source));
        EXPECT_EQ(read_file(dir + "/old~1.zip"), "new");
        if (dir != out.dir().path()) {  // no copy left beside the target
            EXPECT_EQ(testutil::names_in(dir), (std::vector<std::string>{"OLD.ZIP", "old~1.zip"}));
        }
    }
    EXPECT_EQ(out.logged(), "");
    unlink((std::string(shm_templ) + "/OLD.ZIP").c_str());
    unlink((std::string(shm_templ) + "/old~1.zip").c_str());
    rmdir(shm_templ);
}

// A link as the source or the target of a move is reported under its own name and
// left alone, and so is what it names.
TEST(MoveFile, LeavesLinksAlone) {
    OutputCapture out;
    testutil::TempDir outside;
    write_file(outside / "passwd", "root");
    const std::string file = out.dir() / "notify.log";
    const std::string link = out.dir() / "link.txt";
    ASSERT_EQ(symlink((outside / "passwd").c_str(), link.c_str()), 0);
    write_file(file, "lines");
    struct Case {
        std::string source, target;
    };
    for (const Case& c : {Case{file, link}, Case{link, out.dir() / "moved.txt"}}) {
        EXPECT_FALSE(move_file(c.source, c.target));
        EXPECT_NE(out.logged().find("\"" + link + "\" is a link, left alone."), std::string::npos)
            << out.logged();
    }
    EXPECT_EQ(read_file(file), "lines");
    EXPECT_TRUE(testutil::is_symlink(link));
    EXPECT_FALSE(file_exists(out.dir() / "moved.txt"));
    EXPECT_EQ(read_file(outside / "passwd"), "root");
    EXPECT_EQ(testutil::names_in(outside.path()), std::vector<std::string>{"passwd"});
}

TEST(RemoveIfPresent, AMissingFileIsNoErrorAMissingDirectoryIs) {
    testutil::TempDir dir;
    const std::string file = dir.path() + "/old.log";
    write_file(file, "x");
    EXPECT_TRUE(remove_if_present(file));
    EXPECT_FALSE(file_exists(file));
    EXPECT_TRUE(remove_if_present(file)) << "already gone";

    const std::string in_missing_dir = dir.path() + "/nodir/old.log";
    EXPECT_EQ(remove_if_present(in_missing_dir).number(), 3);
}
