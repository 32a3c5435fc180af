// The process number and the standard descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"

namespace {

// Setting 100000 reads back as 0, so the number is kept modulo 100000, as the pid is.
TEST(Process, NumberIsThePidInFiveDigits) {
    EXPECT_EQ(dos::process_number(), static_cast<unsigned>(getpid()) % 100000);
    dos::set_process_number(4711);
    EXPECT_EQ(dos::process_number(), 4711u);
    dos::set_process_number(100000);
    EXPECT_EQ(dos::process_number(), 0u);
}

TEST(Process, ClosedStandardDescriptorsOpenOnDevNull) {
    // Closing descriptors 0 and 2 only in a forked child leaves the test runner's own untouched;
    // the child reports through its exit code: 10 or 12 for a descriptor not on /dev/null, 20 when
    // descriptor 2 is not write-only.
    pid_t pid = fork();
    if (pid == 0) {
        close(0);
        close(2);
        dos::ensure_standard_descriptors();
        int bad = 0;
        for (int fd : {0, 2}) {
            char target[64] = {};
            // The zeroed buffer and the size less one keep the target terminated.
            if (readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target,
                         sizeof target - 1) < 0 ||
                std::string(target) != "/dev/null") {
                bad = 10 + fd;
            }
        }
        if ((fcntl(2, F_GETFL) & O_ACCMODE) != O_WRONLY) bad = 20;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
