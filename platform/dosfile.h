// Streams with DOS open modes: text mode (CR LF, Ctrl-Z), sharing modes as
// open-file-description locks, DOS error numbers; and the helper that replaces a
// file by writing beside it and renaming over it.
#pragma once

#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace dos {

enum class ShareMode { deny_none, deny_write, deny_all };

// Which file an open stream holds and the state it is in: the file's identity on its
// device, its size and its modification time. Two stamps of one path differ when the
// file was replaced or written in between.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t mtime_sec = 0;
    int64_t mtime_nsec = 0;
    bool operator==(const FileStamp&) const = default;
};

// Whether an open goes through a symbolic link in the last component of the path.
// Files the program changes in place, appends to or creates are opened with
// `refuse`: a link there fails with 5 and link_refused() (doserr.h).
enum class LinkRule { follow, refuse };

class DosFile;
class ReplaceFile;
// An open file, or the error its open failed with.
using OpenedFile = Result<std::unique_ptr<DosFile>>;
using OpenedReplacement = Result<std::unique_ptr<ReplaceFile>>;

// What DosFile::read_line found: a line, the end of the file, or a failed read with
// its error. Tested like a bool, it says whether a line was read; a loop that stops
// on false asks failed() whether the file ended or its reading did.
class [[nodiscard]] LineRead {
  public:
    LineRead(bool line) : line_(line) {}             // NOLINT: a line, or the end
    LineRead(Status failure) : failure_(failure) {}  // NOLINT: failure must be an error
    explicit operator bool() const { return line_; }
    bool failed() const { return !failure_.ok(); }
    const Status& failure() const { return failure_; }

  private:
    bool line_ = false;
    Status failure_;
};

// A stream reports a failed call by its return (a Status, a Result, a LineRead, -1 or a
// short count) and keeps the error as failure() until a later call fails. A read that
// fails is never taken for the end of the file.
class DosFile {
  public:
    // Opens a DOS path with a C mode ("rt", "wb+", "at", "r+b", "wxt+" ...; "t" or no
    // "b" is text mode; "x" creates exclusively, failing with 35 when the file exists) and a
    // sharing mode. Fails with 5 for a lock held by another open (then lock_conflict() is
    // true) or a plain permission error (lock_conflict() false), 2/3 for missing files or
    // directories, ... "w" truncates only once the lock is held.
    // Only regular files are opened for reading: a FIFO, a device or a socket gives 5
    // and a directory 19, found without waiting on them. A file without the owner's
    // write permission is read-only for every user: opening it for writing gives 5.
    static OpenedFile open(std::string_view dos_path, const char* mode, ShareMode share,
                           LinkRule links = LinkRule::follow);

    ~DosFile();
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    // Reads up to n bytes (text mode: CR LF read as LF, stops at Ctrl-Z): the count,
    // fewer than n only at the end of the file; or the error of a failed read.
    Result<size_t> read(void* buffer, size_t n);
    // Reads the rest of the file onto the end of `out`, as read() reads it; the error of
    // a read that failed (what was read before it stays in `out`).
    Status read_rest(std::string& out);
    // The next byte, or EOF: at the end of the file (eof() true) or after a failed
    // read (eof() false; failure() tells).
    int get_char();
    // Reads one line into `line` without its line feed. At most `max_chars` are kept;
    // the rest of a longer physical line is skipped and `truncated` set. Gives false
    // at the end of the file with nothing read, and a failure (the line empty) when a
    // read failed, also in the middle of a line.
    LineRead read_line(std::string& line, size_t max_chars, bool& truncated);
    // Whether the text the last read_line gave holds a NUL byte.
    bool line_held_nul() const { return line_held_nul_; }
    // Once a text-mode read met the end: whether it stopped early, at a Ctrl-Z followed
    // by anything but more Ctrl-Z bytes (a DOS editor pads the end with them). True as
    // well when the bytes behind it cannot be looked at.
    bool stopped_before_end();

    // Writes (text mode: LF written as CR LF). Returns the bytes taken (before
    // translation); short on error (failure() tells).
    size_t write(const void* data, size_t n);
    Status write_text(std::string_view text);
    // -1 on error (failure() tells).
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int vprintf(const char* format, va_list args);

    Status flush();
    // Flushes and puts the file's contents on the disk (fsync), so that what was
    // written survives a crash.
    [[nodiscard]] Status sync();
    // Puts the entries of the directory that holds this file on the disk, so that a
    // file just created there survives a crash; a directory that cannot be synced is
    // left as it is.
    void sync_directory();
    // Positions: offsets are host byte offsets (no translation). tell() and size()
    // give -1 on error.
    Status seek(int64_t offset, int whence = SEEK_SET);
    int64_t tell();
    int64_t size();
    // The stamp of the open file (pending writes go out first).
    Status stamp(FileStamp& out);
    // Whether the last read met the end of the file (not after a failed read).
    bool eof() const { return eof_; }
    // Whether a call on the stream failed, and with what error (the last failure).
    bool error() const { return !failure_.ok(); }
    const Status& failure() const { return failure_; }
    // Flushes and closes; fails when the flush or close failed.
    Status close();

    // Positioned reads and writes of whole records for binary files: success only when
    // all n bytes were transferred (a record past the end of the file reads as 19).
    Status read_at(int64_t offset, void* buffer, size_t n);
    Status write_at(int64_t offset, const void* data, size_t n);
    // Cuts or extends the file to `size` bytes (pending writes go out first). A shared
    // file rewritten in place ends where its new contents end.
    Status truncate(int64_t size);

    int fd() const { return fd_; }
    const std::string& host_path() const { return host_path_; }
    bool text_mode() const { return text_; }

  private:
    friend class ReplaceFile;
    DosFile() = default;
    // open() once the DOS path is a host path; ReplaceFile locks the old file with it.
    // `looked`: the path's status the caller has just taken (lstat), not asked again;
    // `opened`: receives the status of the file opened.
    static OpenedFile open_host(const std::string& host_path, const char* mode, ShareMode share,
                                LinkRule links, const struct stat* looked = nullptr,
                                struct stat* opened = nullptr);
    // What refilling the read buffer gave.
    enum class Fill { bytes, end, failed };
    Fill fill();
    // One host read into `buffer` (hostfs::read_retrying); -1 on failure, kept as
    // failure() and as `read_failed_`, with eof() false.
    ssize_t read_host(void* buffer, size_t n);
    Status flush_write();
    // Switching between reading and writing: unread bytes are given back to the file
    // position, pending writes go out first.
    Status start_reading();
    Status start_writing();
    void drop_read_buffer();
    // The next byte of a text-mode read after translation, EOF at the end, or
    // kReadFailed.
    static constexpr int kReadFailed = EOF - 1;
    int next_text_char();
    // Whether bytes [from, to) of the read buffer hold a NUL.
    bool buffer_holds_nul(size_t from, size_t to);
    // Keeps the error of a failed host call as the stream's failure and gives it back.
    Status fail(int host_errno);
    Status fail(Status failure);
    // The same for a call that tells its failure by its count.
    void keep_failure(int host_errno);

    int fd_ = -1;
    bool text_ = false;
    bool can_read_ = false;
    bool can_write_ = false;
    bool append_ = false;
    bool eof_ = false;
    bool read_failed_ = false;  // a read failed: none follows until the next seek
    Status failure_;
    std::string host_path_;
    std::string subject_;  // the file its writes are for: a replacement's target (faults.h)
    // Raw bytes from the file, the first rlen_ of them read; allocated on the first
    // read and never zero-filled (only bytes read are looked at).
    std::unique_ptr<char[]> rbuf_;
    size_t rlen_ = 0;
    size_t rpos_ = 0;
    // The first NUL of the read buffer at or after the place last asked about
    // (kNoNul: none), looked for once per block rather than once per line.
    static constexpr size_t kNoNul = SIZE_MAX;
    size_t nul_at_ = kNoNul;
    bool nul_looked_for_ = false;
    bool line_held_nul_ = false;
    std::string wbuf_;  // bytes as they go to the file (already translated)
    // The descriptor's file offset as this stream moved it, so that tell() needs no
    // system call; -1 where it is not known (append streams, after a failed write).
    int64_t offset_ = -1;
    void advance(int64_t n) {
        if (offset_ >= 0) offset_ += n;
    }
};

// What the old file of a replacement gained while it was replaced.
struct OldFileGain {
    std::string appended;      // its bytes past the length watched
    bool overwritten = false;  // it shrank or its first bytes changed: nothing is taken
};

// Writes a file the program rewrites as a whole: the new contents go into a temporary
// file beside the target (same directory, same owner, group and permissions as the
// old file when there is one) and commit() flushes it to disk and renames it over the
// target (under the name the target has on disk). Until commit() the old file stays
// untouched and its write lock is held; without commit() the temporary file is
// removed. A target that is a symbolic link, not a regular file, or without the
// owner's write permission is never replaced (5; link_refused() for a link).
class ReplaceFile {
  public:
    // mode is "wt" or "wb".
    static OpenedReplacement open(std::string_view dos_path, const char* mode);
    ~ReplaceFile();
    DosFile& file() { return *temp_; }
    // Flushes, fsyncs and renames over the target. On failure the old file stays as
    // it was.
    Status commit();
    // Hard-links or copies the old file to `backup_dos_path` first (used for backups
    // such as "filesbbs.bak"). A backup name that is a symbolic link or read-only is
    // left alone.
    Status backup_old(std::string_view backup_dos_path);
    // The stamp of the old file, taken under the write lock held on it; 2 when there
    // is no old file.
    Status old_stamp(FileStamp& out);
    // After commit(): the stamp of the new file as it was put in place, so that a later
    // look tells whether it changed since; false when it could not be taken.
    bool written_stamp(FileStamp& out) const;
    // Watches the old file for what another program (one that takes no lock) appends to
    // it while it is replaced: its first `length` bytes are what the new contents were
    // made from, as the caller has made sure. The old file is then held past commit(),
    // until last_look(). Fails when there is no old file or it cannot be read.
    Status watch_old(uint64_t length);
    // After commit(): what the watched old file gained past its length, read through
    // the descriptor held on it, so also what a program that opened it before the
    // rename wrote into it since. `overwritten` when it did not keep its first bytes
    // (it was written over rather than appended to). Nothing when nothing was watched.
    // The old file is let go.
    Result<OldFileGain> last_look();

  private:
    ReplaceFile() = default;
    std::unique_ptr<DosFile> temp_;
    std::unique_ptr<DosFile> lock_;  // the old file, held with a write lock
    std::string target_host_;
    std::string temp_host_;
    bool committed_ = false;
    FileStamp written_stamp_;  // the new file as committed
    bool written_stamped_ = false;
    bool watching_ = false;
    uint64_t watched_length_ = 0;  // the old file's bytes the new contents were made from
    uint64_t watched_digest_ = 0;  // and their digest
};

}  // namespace dos
