// File names, paths, the work directory, moves and locked files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "source/filehelp.h"
#include "support/capture.h"

using namespace kavrin;
using testutil::file_exists;
using testutil::OutputCapture;
using testutil::read_file;
using testutil::write_file;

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
    EXPECT_TRUE(is_bare_name("kavrin.log"));
    EXPECT_TRUE(is_bare_name("c:kavrin.log"));
    EXPECT_FALSE(is_bare_name("/var/log/kavrin.log"));
    EXPECT_FALSE(is_bare_name("logs\\kavrin.log"));
    EXPECT_FALSE(is_bare_name(""));
}

TEST(PathHelpers, NameCharacters) {
    for (unsigned char c : std::string("AZaz09_^$~!#%&-{}()@'\x8E\x99\x9A\x84\x94\x81\xE1"))
        EXPECT_TRUE(is_name_char(c)) << int(c);
    for (unsigned char c : std::string(" .\\/:*?\t\x01\x80\xFF"))
        EXPECT_FALSE(is_name_char(c)) << int(c);
    for (const char* extension : {"Z", "ZIP", "a_1", "\x8E"})
        EXPECT_TRUE(is_name_extension(extension));
    for (const char* extension : {"", "ZIPX", "Z.P", "..", "A\\B", "A/B"})
        EXPECT_FALSE(is_name_extension(extension)) << extension;
}

TEST(PathHelpers, CheckDirReportsTheDirectoryTested) {
    OutputCapture out;
    testutil::make_dirs(out.dir() / "logs");
    EXPECT_EQ(check_dir(out.dir() / "logs/run.log", "LOGFILE"), 0);
    EXPECT_EQ(check_dir("", "LOGFILE"), 0);
    EXPECT_EQ(check_dir(out.dir() / "nowhere/run.log", "LOGFILE"), 1);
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
    ASSERT_EQ(chdir(out.dir().path().c_str()), 0);
    std::string home_dir = home.path() + "/";
    std::string result;
    EXPECT_EQ(resolve_home_file(result, "COMMENT.LST", "list", home_dir), 0);
    EXPECT_EQ(result, "COMMENT.LST");  // found in the current directory, case kept
    EXPECT_EQ(resolve_home_file(result, "NOKILL.LST", "list", home_dir), 0);
    EXPECT_EQ(result, home_dir + "nokill.lst");
    EXPECT_EQ(resolve_home_file(result, "MISSING.LST", "", home_dir), 1);
    EXPECT_EQ(out.logged(), "");  // an empty label reports nothing
    std::string log = "kavrin.log";
    EXPECT_EQ(resolve_home_dir(log, "LOGFILE", home_dir), 0);
    EXPECT_EQ(log, home_dir + "kavrin.log");
    ASSERT_EQ(chdir(old_cwd), 0);
}

TEST(WorkDirectory, TakesTheFirstFreeNumber) {
    OutputCapture out;
    testutil::make_dirs(out.dir() / "temp.000");
    testutil::make_dirs(out.dir() / "temp.001");
    std::string parent = out.dir().path() + "/";
    EXPECT_EQ(make_temp_dir(parent), parent + "temp.002\\");
    EXPECT_TRUE(file_exists(out.dir() / "temp.002"));
    EXPECT_EQ(make_temp_dir(parent), parent + "temp.003\\");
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

    EXPECT_EQ(make_temp_dir(tmp + "/"), tmp + "/temp.000\\");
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

    EXPECT_EQ(delete_tree(work, true), 0);
    EXPECT_EQ(read_file(out.dir() / "victim.txt"), "precious too");
    EXPECT_EQ(out.logged(), "");
    EXPECT_TRUE(file_exists(work));
    EXPECT_EQ(rmdir(work.c_str()), 0) << "the directory must be empty";
    EXPECT_EQ(read_file(outside / "keep.txt"), "precious");
}

TEST(MoveFile, RenamesReplacesAndCrossesFileSystems) {
    OutputCapture out;
    std::string a = out.dir() / "a.txt";
    std::string b = out.dir() / "b.txt";
    write_file(a, "first");
    EXPECT_EQ(move_file(a, b), 0);
    EXPECT_FALSE(file_exists(a));
    EXPECT_EQ(read_file(b), "first");

    // An existing target is replaced; the source goes only afterwards.
    write_file(a, "second");
    EXPECT_EQ(move_file(a, b), 0);
    EXPECT_FALSE(file_exists(a));
    EXPECT_EQ(read_file(b), "second");

    // Across file systems the file is copied with its date, then the source removed.
    char shm_templ[] = "/dev/shm/kavrin-test-XXXXXX";
    ASSERT_NE(mkdtemp(shm_templ), nullptr);
    std::string other = std::string(shm_templ) + "/moved.txt";
    struct timespec times[2] = {{0, UTIME_OMIT}, {740000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
    EXPECT_EQ(move_file(b, other), 0);
    EXPECT_FALSE(file_exists(b));
    EXPECT_EQ(read_file(other), "second");
    struct stat st;
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 740000000);
    write_file(b, "third");
    EXPECT_EQ(move_file(other, b), 0);  // across file systems over an existing target
    EXPECT_EQ(read_file(b), "second");
    rmdir(shm_templ);

    // A target that is the source under another spelling: nothing is lost.
    EXPECT_EQ(move_file(b, out.dir() / "B.TXT"), 0);
    EXPECT_EQ(read_file(b), "second");

    EXPECT_EQ(move_file(out.dir() / "missing.txt", b), 1);
    EXPECT_NE(
        out.logged().find("Unable to move \"" + out.dir().path() + "/missing.txt\"! Error no 2"),
        std::string::npos)
        << out.logged();
    EXPECT_EQ(read_file(b), "second");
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
        EXPECT_EQ(move_file(c.source, c.target), 1);
        EXPECT_NE(out.logged().find("\"" + link + "\" is a link, left alone."), std::string::npos)
            << out.logged();
    }
    EXPECT_EQ(read_file(file), "lines");
    EXPECT_TRUE(testutil::is_symlink(link));
    EXPECT_FALSE(file_exists(out.dir() / "moved.txt"));
    EXPECT_EQ(read_file(outside / "passwd"), "root");
    EXPECT_EQ(testutil::names_in(outside.path()), std::vector<std::string>{"passwd"});
}

// A second process holds a file with a denying sharing mode for a moment: the open
// waits with the locked message once and succeeds once the lock is gone.
TEST(OpenShared, WaitsForALockHeldByAnotherProcess) {
    OutputCapture out;
    std::string path = out.dir() / "files.bbs";
    write_file(path, "FOO.ZIP Tool\r\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        auto held = dos::DosFile::open(path, "r+b", dos::ShareMode::deny_all);
        char c = held ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        usleep(700 * 1000);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    auto file = open_shared(path, "rt", dos::ShareMode::deny_write);
    EXPECT_NE(file, nullptr);
    int status = 0;
    waitpid(child, &status, 0);
    std::string logged = out.logged();
    std::string message = "\"" + out.dir().path() + "/files.bbs\" locked - retrying access.";
    size_t first = logged.find(message);
    EXPECT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find(message, first + 1), std::string::npos) << "shown once";
}

// A plain permission error is no lock: no wait, no message, the caller reports it.
TEST(OpenShared, PermissionErrorIsNotWaitedFor) {
    OutputCapture out;
    std::string path = out.dir() / "secret.bbs";
    write_file(path, "x");
    chmod(path.c_str(), 0000);
    chmod(out.dir().path().c_str(), 0777);
    pid_t child = fork();
    if (child == 0) {
        // Root ignores file permissions, so the check runs as an ordinary user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        auto file = open_shared(path, "rt", dos::ShareMode::deny_write);
        if (file) _exit(4);
        if (dos::doserrno != 5) _exit(5);
        if (dos::DosFile::last_open_was_lock_conflict()) _exit(6);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
