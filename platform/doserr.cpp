// DOS error numbers: the number of the last failed layer call, the mapping from host
// errno values, and the run-time library's table of 48 error texts.
#include "platform/doserr.h"

#include <cerrno>

namespace dos {

int doserrno = 0;

namespace {

constexpr int kAccessDenied = 5;
bool g_link_refused = false;

// The run-time library's texts, indexed by error number; the empty entries are
// numbers it never gave a text.
// clang-format off
constexpr const char* kErrorTexts[kErrorTextCount] = {
    "Error 0",                                // 0
    "Invalid function number",                // 1
    "No such file or directory",              // 2
    "Path not found",                         // 3
    "Too many open files",                    // 4
    "Permission denied",                      // 5
    "Bad file number",                        // 6
    "Memory arena trashed",                   // 7
    "Not enough memory",                      // 8
    "Invalid memory block address",           // 9
    "Invalid environment",                    // 10
    "Invalid format",                         // 11
    "Invalid access code",                    // 12
    "Invalid data",                           // 13
    "",                                       // 14
    "No such device",                         // 15
    "Attempted to remove current directory",  // 16
    "Not same device",                        // 17
    "No more files",                          // 18
    "Invalid argument",                       // 19
    "Arg list too big",                       // 20
    "Exec format error",                      // 21
    "Cross-device link",                      // 22
    "", "", "", "", "", "", "", "", "", "",   // 23-32
    "Math argument",                          // 33
    "Result too large",                       // 34
    "File already exists",                    // 35
    "Possible deadlock",                      // 36
    "", "", "", "", "", "", "", "", "", "", "",  // 37-47
};
// clang-format on

constexpr const char* kUnknownErrorText = "Unknown error";

}  // namespace

int dos_error_from_errno(int host_errno, bool missing_directory) {
    switch (host_errno) {
        case ENOENT:
            return missing_directory ? 3 : 2;
        case ENOTDIR:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
            return 5;
        case EBADF:
            return 6;
        case ENOMEM:
            return 8;
        case ENODEV:
        case ENXIO:
            return 15;
        case EBUSY:
            return 16;
        case EXDEV:
            return 17;
        case EINVAL:
            return 19;
        case E2BIG:
            return 20;
        case ENOEXEC:
            return 21;
        case EEXIST:
        case ENOTEMPTY:
            return 35;
        default:  // ENOSPC, EIO and everything else
            return kUnknownError;
    }
}

void set_doserrno_from_errno(int host_errno, bool missing_directory) {
    doserrno = dos_error_from_errno(host_errno, missing_directory);
    g_link_refused = false;
}

void refuse_link() {
    doserrno = kAccessDenied;
    g_link_refused = true;
}

void clear_link_refused() {
    g_link_refused = false;
}

bool link_refused() {
    return g_link_refused && doserrno == kAccessDenied;
}

ErrorReport error_report(int number) {
    if (number < 0 || number >= kErrorTextCount) return {kUnknownError, kUnknownErrorText};
    return {number, kErrorTexts[number]};
}

const char* error_text(int number) {
    return error_report(number).text;
}

namespace {
DeviceErrorHandler device_error_handler = nullptr;
}

void set_device_error_handler(DeviceErrorHandler handler) {
    device_error_handler = handler;
}

bool retry_device_error(int host_errno, bool writing) {
    int code;
    switch (host_errno) {
        case EIO:
            code = writing ? 0x0A : 0x0B;
            break;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            code = 2;
            break;
        default:
            return false;
    }
    if (!device_error_handler) return false;
    int saved = errno;
    bool retry = device_error_handler(code);
    errno = saved;
    return retry;
}

}  // namespace dos
