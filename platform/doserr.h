// DOS error numbers: the result types that carry a failed layer call's DosError
// (Status, Result<T>), the mapping from host errno values, and the run-time library's
// table of 48 error texts. There is no last-error number: every error travels in the
// result of the call that failed.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace dos {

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

// Two failures that are "access denied" (5) to every report but that callers tell
// apart: a symbolic link the layer would not go through (a file whose last path
// component is a link is never replaced, moved, deleted or appended to through it),
// and another open's lock. Their codes lie above the host errors.
constexpr int kLinkRefusedCode = 0x20005;
constexpr int kLockConflictCode = 0x20105;
constexpr DosError kLinkRefused = static_cast<DosError>(kLinkRefusedCode);
constexpr DosError kLockConflict = static_cast<DosError>(kLockConflictCode);

// The number of an error as the reports hold it (5 for a refused link or a lock).
constexpr int error_number(DosError error) {
    const int code = static_cast<int>(error);
    if (code == kLinkRefusedCode || code == kLockConflictCode)
        return static_cast<int>(DosError::access_denied);
    return code;
}

// The error a number stands for (a DOS number or a host error's number).
constexpr DosError error_of(int number) {
    return static_cast<DosError>(number);
}

constexpr int kErrorTextCount = 48;
constexpr int kUnknownError = error_number(DosError::invalid_argument);

// A host error that DOS has no number for (ENOSPC, EIO, EFBIG, EROFS, ...) is held as
// kHostErrorBase + errno: it travels in a Status like a DOS number, is no number
// of the table, and reports as 19 with the host's own text ("No space left on device").
constexpr int kHostErrorBase = 0x10000;
constexpr int kHostErrorSpan = 0x1000;
bool is_host_error(int number);

// The DOS number for a host errno value (ENOENT 2, EACCES 5, EXDEV 17, ...), or the
// host error's number above. `missing_directory` turns ENOENT into 3 (a directory of
// the path is missing).
int dos_error_from_errno(int host_errno, bool missing_directory = false);

// The error for a host errno value, as dos_error_from_errno numbers it.
DosError error_from_errno(int host_errno, bool missing_directory = false);

// The outcome of a layer call that gives nothing back: success, or the DosError it
// failed with. Tested like a bool; the error says what the reports show.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(DosError error) : error_(error) {}  // NOLINT: a failure converts implicitly
    bool ok() const { return error_ == DosError::none; }
    explicit operator bool() const { return ok(); }
    DosError error() const { return error_; }
    // The error's number as reports show it (none: 0).
    int number() const { return error_number(error_); }
    // Whether the call failed with this number (a refused link is 5 as well).
    bool is(DosError error) const { return number() == error_number(error); }
    // Whether it failed on a symbolic link it was not to go through.
    bool link_refused() const { return error_ == kLinkRefused; }
    // Whether it failed on a lock another open holds.
    bool lock_conflict() const { return error_ == kLockConflict; }

  private:
    DosError error_ = DosError::none;
};

// What a result tells of its call, whatever value it carries.
class Outcome {
  public:
    bool ok() const { return status_.ok(); }
    explicit operator bool() const { return ok(); }
    DosError error() const { return status_.error(); }
    int number() const { return status_.number(); }
    bool is(DosError error) const { return status_.is(error); }
    bool link_refused() const { return status_.link_refused(); }
    bool lock_conflict() const { return status_.lock_conflict(); }
    const Status& status() const { return status_; }

  protected:
    Outcome() = default;
    explicit Outcome(Status status) : status_(status) {}

  private:
    Status status_;
};

// The outcome of a layer call that gives a value back: the value, or the DosError it
// failed with (a small std::expected).
template <class T>
class [[nodiscard]] Result : public Outcome {
  public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts implicitly
    Result(DosError error) : Outcome(error) {}     // NOLINT: a failure converts implicitly
    Result(Status status) : Outcome(status) {}     // NOLINT: status must be a failure
    // The value; only after ok().
    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, or `fallback` after a failure.
    T value_or(T fallback) && { return ok() ? std::move(*value_) : std::move(fallback); }

  private:
    std::optional<T> value_;
};

// A Result that owns what a call opened (a file, a replacement) reads like the pointer
// it holds: `->` reaches the object. It hands the object on to an owner of its own only
// through take(), never by a conversion, so that an open's error is looked at before
// the object leaves it and is never dropped unseen.
template <class T>
class [[nodiscard]] Result<std::unique_ptr<T>> : public Outcome {
  public:
    Result(std::unique_ptr<T> value) : value_(std::move(value)) {}  // NOLINT: implicit
    Result(DosError error) : Outcome(error) {}                      // NOLINT: implicit
    Result(Status status) : Outcome(status) {}                      // NOLINT: a failure
    // The object; only after ok().
    T* operator->() const { return value_.get(); }
    T& operator*() const { return *value_; }
    T* get() const { return value_.get(); }
    // The owned object, for an owner that keeps it: `std::move(result).take()` after
    // the result was looked at (null after a failure).
    std::unique_ptr<T> take() && { return std::move(value_); }

  private:
    std::unique_ptr<T> value_;
};

// The one spelling for a result not looked at on purpose: `why` says why its failure
// may go unseen ("only read": a close that can lose nothing; "reported by it": a call
// that reports its own failure). Status, Result and LineRead are [[nodiscard]], so a
// result is either looked at or set aside with its reason, which cannot be left out.
template <class R, std::size_t N>
constexpr void set_aside(R&& /*result*/, const char (&/*why*/)[N]) {
    static_assert(N > 1, "a result is set aside with the reason why it may be");
}

// An error number and its text as reports show them: a host error becomes 19 with
// the host's text; any other number outside 0..47 becomes 19 with "Unknown error"; a
// number of the table without a text (14, 23-32, 37-47) gets the host's text for it.
struct ErrorReport {
    int number;
    const char* text;
};
ErrorReport error_report(int number);
inline ErrorReport error_report(DosError error) {
    return error_report(error_number(error));
}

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
