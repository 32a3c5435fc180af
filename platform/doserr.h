// DOS error numbers: the number of the last failed layer call, the mapping from host
// errno values, and the run-time library's table of 48 error texts.
#pragma once

namespace dos {

// The DOS error number of the last failed layer call. A call that succeeds leaves it
// as it was; code that needs a clean number clears it.
extern int doserrno;

constexpr int kErrorTextCount = 48;
constexpr int kUnknownError = 19;

// The DOS number for a host errno value (ENOENT 2, EACCES 5, EXDEV 17, ...).
// `missing_directory` turns ENOENT into 3 (a directory of the path is missing).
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

// An error number and its text as reports show them: a number outside 0..47
// becomes 19 with the text "Unknown error".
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
