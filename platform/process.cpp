// The process number of work-file names and the standard descriptors.
#include "platform/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

namespace {

constexpr unsigned kProcessNumbers = 100000;  // five digits
// Freed heap memory kept for the next use rather than returned to the system.
constexpr int kKeptFreeBytes = 1024 * 1024;
bool g_number_set = false;
unsigned g_number = 0;
long g_pid = 0;  // 0: not asked yet

}  // namespace

long process_id() {
    static const bool forgotten_on_fork = pthread_atfork(nullptr, nullptr, [] { g_pid = 0; }) == 0;
    if (g_pid == 0 || !forgotten_on_fork) g_pid = ::getpid();
    return g_pid;
}

unsigned process_number() {
    if (g_number_set) return g_number;
    return static_cast<unsigned>(process_id()) % kProcessNumbers;
}

void set_process_number(unsigned number) {
    g_number = number % kProcessNumbers;
    g_number_set = true;
}

void keep_freed_memory() {
    // Each area opens and closes its files, and with them 64 KB stream buffers: the
    // heap keeps what is freed instead of giving it back and growing again per area.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
    mallopt(M_MMAP_THRESHOLD, kKeptFreeBytes);
}

void ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as the lower ones are open.
        int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace dos
