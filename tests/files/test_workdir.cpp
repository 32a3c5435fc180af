// The run's work directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "files/workdir.h"
#include "support/capture.h"

using namespace kavrin;
using testutil::file_exists;
using testutil::OutputCapture;
using testutil::read_file;
using testutil::write_file;

TEST(WorkDirectory, TakesTheFirstFreeNumber) {
    OutputCapture out;
    testutil::make_dirs(out.dir() / "temp.000");
    testutil::make_dirs(out.dir() / "temp.001");
    std::string parent = out.dir().path() + "/";
    EXPECT_EQ(make_temp_dir(parent).value_or(""), parent + "temp.002\\");
    EXPECT_TRUE(file_exists(out.dir() / "temp.002"));
    EXPECT_EQ(make_temp_dir(parent).value_or(""), parent + "temp.003\\");
}

// Without a parent to make it in, the work directory's creation gives the error of
// its last try, for the run's report.
TEST(WorkDirectory, NoneMadeGivesTheErrorOfTheLastTry) {
    OutputCapture out;
    const dos::Result<std::string> made = make_temp_dir(out.dir() / "missing/");
    EXPECT_FALSE(made);
    EXPECT_EQ(made.number(), 3);
}

// Runs that were killed leave their work directories and temporary files in the
// temporary directory. The next run removes those of runs no longer alive before it
// makes its own; a live run's, foreign names and unmarked directories stay.
TEST(WorkDirectory, RemovesWhatDeadRunsLeft) {
    OutputCapture out;
    testutil::TempDir outside;
    write_file(outside / "keep.txt", "precious");
    const std::string dead = std::to_string(testutil::dead_pid());
    const std::string live = std::to_string(getppid());
    const std::string tmp = out.dir() / "tmp";
    struct Leftover {
        std::string name;  // below tmp
        bool removed;
    };
    const Leftover leftovers[] = {
        {"temp.000/.kvr" + dead + ".own", true},  // a dead run's work directory
        {"temp.000/tmp12345.msg", true},
        {"temp.000/temp.000/FILE_ID.DIZ", true},
        {"temp.001/.kvr" + live + ".own", false},  // a live run's
        {"temp.001/tmp00001.msg", false},
        {"temp.002/tmp00002.msg", false},  // no mark: whose it is cannot be told
        {".kvr" + dead + ".7.tmp", true},  // made a link below: the link goes
        {".kvr" + dead + ".8.tmp", true},  // a temporary file of a dead run
        {".kvr" + dead + ".9.tmp/.kvr" + dead + ".own", true},  // a work directory in the making
        {".kvr" + live + ".8.tmp", false},
        {"other.tmp", false},
    };
    for (const Leftover& l : leftovers) write_file(tmp + "/" + l.name, "x");
    std::string link = tmp + "/.kvr" + dead + ".7.tmp";
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), link.c_str()), 0);
    // A directory of the dead run that an unpacked upload made read-only.
    chmod((tmp + "/temp.000/temp.000").c_str(), 0555);

    EXPECT_EQ(make_temp_dir(tmp + "/").value_or(""), tmp + "/temp.000\\");
    for (const Leftover& l : leftovers) {
        if (l.name.rfind("temp.000/", 0) == 0) continue;  // made again
        EXPECT_EQ(file_exists(tmp + "/" + l.name), !l.removed) << l.name;
    }
    EXPECT_FALSE(file_exists(link));
    EXPECT_EQ(read_file(outside / "keep.txt"), "precious");
    // The new work directory holds nothing but this run's owner mark.
    EXPECT_EQ(testutil::names_in(tmp + "/temp.000"),
              std::vector<std::string>{".kvr" + std::to_string(getpid()) + ".own"});
    EXPECT_EQ(out.logged(), "");
}

TEST(WorkDirectory, DeleteTreeRemovesEverythingAndFollowsNoLink) {
    OutputCapture out;
    testutil::TempDir outside;
    write_file(outside / "keep.txt", "precious");
    std::string work = out.dir() / "work";
    write_file(work + "/readonly.txt", "x");
    chmod((work + "/readonly.txt").c_str(), 0444);
    write_file(work + "/.hidden", "x");
    write_file(work + "/a long name.description", "x");
    write_file(work + "/sub/deeper/file.zip", "x");
    // A name an archive from another system can carry: it must not reach the file
    // three levels up that it spells.
    write_file(out.dir() / "victim.txt", "precious too");
    write_file(work + "/sub/deeper/..\\..\\..\\victim.txt", "x");
    chmod((work + "/sub/deeper").c_str(), 0555);  // a read-only directory
    ASSERT_EQ(symlink(outside.path().c_str(), (work + "/link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "keep.txt").c_str(), (work + "/filelink").c_str()), 0);

    EXPECT_TRUE(delete_tree(work, true));
    EXPECT_EQ(read_file(out.dir() / "victim.txt"), "precious too");
    EXPECT_EQ(out.logged(), "");
    EXPECT_TRUE(file_exists(work));
    EXPECT_EQ(rmdir(work.c_str()), 0) << "the directory must be empty";
    EXPECT_EQ(read_file(outside / "keep.txt"), "precious");
}
