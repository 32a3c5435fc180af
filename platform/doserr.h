// DOS error numbers: the number of the last failed layer call, the mapping from host
// errno values, and the run-time library's table of 48 error texts.
#pragma once

namespace dos {

// The DOS error number of the last failed layer call. A call that succeeds leaves it
// as it was; code that needs a clean number clears it.
extern int doserrno;

// The DOS error numbers the program meets, by their run-time names.
enum class DosError : int {
    none = 0,
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    bad_handle = 6,
    arena_trashed = 7,
    not_enough_memory = 8,
    invalid_block = 9,
    invalid_environment = 10,
    invalid_format = 11,
    invalid_access = 12,
    invalid_data = 13,
    invalid_drive = 15,
    current_directory = 16,
    not_same_device = 17,
    no_more_files = 18,
    invalid_argument = 19,
    arg_list_too_big = 20,
    exec_format = 21,
    cross_device_link = 22,
    math_argument = 33,
    result_too_large = 34,
    file_exists = 35,
    deadlock = 36,
};

// The number of an error as doserrno and the reports hold it.
constexpr int error_number(DosError error) {
    return static_cast<int>(error);
}

// Whether the last failed layer call set this error.
inline bool last_error_is(DosError error) {
    return doserrno == error_number(error);
}

inline void set_doserrno(DosError error) {
    doserrno = error_number(error);
}

constexpr int kErrorTextCount = 48;
constexpr int kUnknownError = error_number(DosError::invalid_argument);

// A host error that DOS has no number for (ENOSPC, EIO, EFBIG, EROFS, ...) is held as
// kHostErrorBase + errno: it travels through doserrno like a DOS number, is no number
// of the table, and reports as 19 with the host's own text ("No space left on device").
constexpr int kHostErrorBase = 0x10000;
constexpr int kHostErrorSpan = 0x1000;
bool is_host_error(int number);

// The DOS number for a host errno value (ENOENT 2, EACCES 5, EXDEV 17, ...), or the
// host error's number above. `missing_directory` turns ENOENT into 3 (a directory of
// the path is missing).
int dos_error_from_errno(int host_errno, bool missing_directory = false);

// Sets doserrno from a host errno value.
void set_doserrno_from_errno(int host_errno, bool missing_directory = false);

// A file whose last path component is a symbolic link is never replaced, moved,
// deleted or appended to through the link: the call fails with doserrno 5 and
// link_refused() is true until the layer sets another error.
void refuse_link();
bool link_refused();
// Calls that may refuse a link clear the mark first.
void clear_link_refused();

// An error number and its text as reports show them: a host error becomes 19 with
// the host's text; any other number outside 0..47 becomes 19 with "Unknown error".
struct ErrorReport {
    int number;
    const char* text;
};
ErrorReport error_report(int number);

// The table text of a number, "Unknown error" outside the table.
const char* error_text(int number);

// Device errors (a read or write fault, a device that is not ready) go to the
// program's critical-error handler, which answers without asking anyone: true to
// repeat the operation, false to let it fail with its error. `code` is the DOS
// critical-error code: 2 not ready, 0x0A write fault, 0x0B read fault.
using DeviceErrorHandler = bool (*)(int code);
void set_device_error_handler(DeviceErrorHandler handler);
// Asks the handler about a failed host read or write; false for errors that are no
// device errors. Keeps errno.
bool retry_device_error(int host_errno, bool writing);

}  // namespace dos
