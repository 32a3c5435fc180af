// Files another node may hold locked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "source/lockwait.h"
#include "support/capture.h"

using namespace kavrin;
using testutil::OutputCapture;
using testutil::write_file;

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
        if (!dos::last_error_is(dos::DosError::access_denied)) _exit(5);
        if (dos::DosFile::last_open_was_lock_conflict()) _exit(6);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
