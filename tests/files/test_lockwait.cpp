// Files another node may hold locked.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "files/lockwait.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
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
        // The lock is let go once the waiting side has opened the file a second time,
        // which it does only after its first try failed and its wait began. Opens and
        // closes alternate, so that the kernel does not merge two opens into one event.
        const int watch = inotify_init1(IN_CLOEXEC);
        const bool watching =
            watch >= 0 && inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_CLOSE) >= 0;
        char c = held && watching ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        for (int opens = 0; opens < 2;) {
            alignas(inotify_event) char events[4096];
            const ssize_t n = read(watch, events, sizeof events);
            if (n <= 0) _exit(3);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->mask & IN_OPEN) ++opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    auto file = open_shared(path, "rt", dos::ShareMode::deny_write);
    EXPECT_TRUE(file);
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
        if (!file.is(dos::DosError::access_denied)) _exit(5);
        if (file.lock_conflict()) _exit(6);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
