// DOS error numbers: the mapping from host errno values and the run-time library's
// table of 48 error texts.
#include "platform/doserr.h"

#include <cerrno>
#include <cstring>

namespace dos {

namespace {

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

// The DOS number of a host error, or -1 for one that DOS has no number for.
int dos_number_of(int host_errno, bool missing_directory) {
    switch (host_errno) {
        case ENOENT:
            return error_number(missing_directory ? DosError::path_not_found
                                                  : DosError::file_not_found);
        case ENOTDIR:
            return error_number(DosError::path_not_found);
        case EMFILE:
        case ENFILE:
            return error_number(DosError::too_many_open_files);
        case EACCES:
        case EPERM:
            return error_number(DosError::access_denied);
        case EBADF:
            return error_number(DosError::bad_handle);
        case ENOMEM:
            return error_number(DosError::not_enough_memory);
        case ENODEV:
        case ENXIO:
            return error_number(DosError::invalid_drive);
        case EBUSY:
            return error_number(DosError::current_directory);
        case EXDEV:
            return error_number(DosError::not_same_device);
        case EINVAL:
            return error_number(DosError::invalid_argument);
        case E2BIG:
            return error_number(DosError::arg_list_too_big);
        case ENOEXEC:
            return error_number(DosError::exec_format);
        case EEXIST:
        case ENOTEMPTY:
            return error_number(DosError::file_exists);
        default:  // ENOSPC, EIO, EFBIG, EROFS and the rest: no DOS number
            return -1;
    }
}

}  // namespace

int dos_error_from_errno(int host_errno, bool missing_directory) {
    const int number = dos_number_of(host_errno, missing_directory);
    if (number >= 0) return number;
    if (host_errno > 0 && host_errno < kHostErrorSpan) return kHostErrorBase + host_errno;
    return kUnknownError;
}

DosError error_from_errno(int host_errno, bool missing_directory) {
    return error_of(dos_error_from_errno(host_errno, missing_directory));
}

bool is_host_error(int number) {
    return number > kHostErrorBase && number < kHostErrorBase + kHostErrorSpan;
}

ErrorReport error_report(int number) {
    if (is_host_error(number)) {
        const char* text = ::strerrordesc_np(number - kHostErrorBase);
        return {kUnknownError, text != nullptr ? text : kUnknownErrorText};
    }
    if (number < 0 || number >= kErrorTextCount) return {kUnknownError, kUnknownErrorText};
    // A number the run-time library left without a text gets the host's text for it
    // ("Unknown error" where the host has none), so that no report ends in an empty
    // text.
    if (kErrorTexts[number][0] == '\0') {
        const char* host = ::strerrordesc_np(number);
        return {number, host != nullptr ? host : kUnknownErrorText};
    }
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
