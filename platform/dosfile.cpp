// Streams with DOS open modes: text mode (CR LF, Ctrl-Z), sharing modes as
// open-file-description locks, DOS error numbers; and the helper that replaces a
// file by writing beside it and renaming over it.
#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/breaks.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/faults.h"
#include "platform/hostfs.h"

namespace dos {

namespace {

// Reads and writes go to the host in blocks of this size.
constexpr size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
// Bytes read at a time while the bytes behind a Ctrl-Z are looked at.
constexpr size_t kTailChunk = 4096;
// Attempts at a free temporary name before giving up.
constexpr int kTempNameAttempts = 100;

struct OpenMode {
    int flags = 0;
    bool read = false;
    bool write = false;
    bool append = false;
    bool truncate = false;
    bool text = true;
};

// A C mode: "r", "w" or "a", then any of "+", "t", "b" and, after "w", "x" (the file
// must not exist yet: it is created exclusively).
bool parse_mode(const char* mode, OpenMode& out) {
    if (!mode) return false;
    bool plus = false;
    bool exclusive = false;
    for (const char* p = mode + 1; *p; ++p) {
        switch (*p) {
            case '+':
                plus = true;
                break;
            case 'x':
                if (mode[0] != 'w') return false;
                exclusive = true;
                break;
            case 't':
                out.text = true;
                break;
            case 'b':
                out.text = false;
                break;
            default:
                return false;
        }
    }
    switch (mode[0]) {
        case 'r':
            out.read = true;
            out.write = plus;
            break;
        case 'w':
            out.write = true;
            out.read = plus;
            out.truncate = true;
            out.flags = O_CREAT | (exclusive ? O_EXCL : 0);
            break;
        case 'a':
            out.write = true;
            out.read = plus;
            out.append = true;
            out.flags = O_CREAT | O_APPEND;
            break;
        default:
            return false;
    }
    out.flags |= out.read && out.write ? O_RDWR : out.write ? O_WRONLY : O_RDONLY;
    return true;
}

// The byte at the end of the open file `st` describes, read through a descriptor of
// its own (on the same file) when the stream cannot read; -1 when there is none or no
// descriptor can read it, kLastByteFailed (errno set) when its read failed.
constexpr int kLastByteFailed = -2;
int last_byte(int fd, bool can_read, const std::string& host_path, const struct stat& st) {
    if (st.st_size <= 0) return -1;
    int read_fd =
        can_read ? fd : open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (read_fd < 0) return -1;
    struct stat again;
    if (read_fd != fd &&
        (fstat(read_fd, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)) {
        close(read_fd);
        return -1;
    }
    unsigned char byte = 0;
    const ssize_t n = hostfs::read_retrying(read_fd, &byte, 1, st.st_size - 1, host_path);
    const int err = errno;
    if (read_fd != fd) close(read_fd);
    errno = err;
    if (n < 0) return kLastByteFailed;
    return n == 1 ? byte : -1;
}

// `subject` is the file the writes are for (faults.h).
bool write_all(int fd, const char* data, size_t n, int& err, const std::string& subject) {
    while (n > 0) {
        ssize_t w = faults::fail(faults::Op::write, subject) ? -1 : ::write(fd, data, n);
        if (w < 0 && (errno == EINTR || retry_device_error(errno, true))) continue;
        if (w <= 0) {
            err = w < 0 ? errno : EIO;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing

OpenedFile DosFile::open(std::string_view dos_path, const char* mode, ShareMode share,
                         LinkRule links) {
    std::string host;
    if (const Status named = to_host_path(dos_path, host); !named) return named;
    return open_host(host, mode, share, links);
}

OpenedFile DosFile::open_host(const std::string& host_path, const char* mode, ShareMode share,
                              LinkRule links, const struct stat* looked, struct stat* opened) {
    check_break();
    OpenMode m;
    if (!parse_mode(mode, m)) return error_from_errno(EINVAL);
    // A file that exists already and lacks the owner's write permission is read-only,
    // for root too.
    struct stat before;
    if (looked) before = *looked;
    const bool existed = m.write && (looked || lstat(host_path.c_str(), &before) == 0);
    // Opened without O_TRUNC: "w" truncates once the lock shows nobody else holds it.
    // O_NONBLOCK keeps a FIFO from stopping the open; it is taken off again below.
    int flags = m.flags | O_CLOEXEC | O_NONBLOCK;
    if (links == LinkRule::refuse) flags |= O_NOFOLLOW;
    // A new file made exclusively under a sharing mode is made under a temporary name
    // and given its own once its lock is held (below): no other run ever finds it under
    // its name without the lock.
    const bool publish = (flags & O_EXCL) && share != ShareMode::deny_none;
    std::string made = host_path;
    // Text appended to a regular file that has bytes first has its last byte looked at
    // (Ctrl-Z, below): the file is opened for reading too where it may be, so that the
    // look needs no second descriptor. A FIFO met instead is opened again as asked.
    bool widened =
        m.append && m.text && !m.read && existed && S_ISREG(before.st_mode) && before.st_size > 0;
    int fd = -1;
    struct stat st;
    bool have_status = false;
    if (!faults::fail(faults::Op::open, host_path)) {
        if (!publish && widened) {
            fd = ::open(host_path.c_str(), (flags & ~O_ACCMODE) | O_RDWR, 0666);
            have_status = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            if (fd >= 0 && !have_status) {
                ::close(fd);
                fd = -1;
                errno = EACCES;
            }
            if (fd < 0 && errno == EACCES) widened = false;
        }
        if (!publish && !widened) fd = ::open(host_path.c_str(), flags, 0666);
        for (int attempt = 0; publish && attempt < kTempNameAttempts && fd < 0; ++attempt) {
            made = hostfs::temp_name(hostfs::parent_of(host_path));
            fd = ::open(made.c_str(), flags, 0666);
            if (fd < 0 && errno != EEXIST) break;
        }
    }
    if (fd < 0) {
        if (errno == ELOOP && links == LinkRule::refuse) return kLinkRefused;
        return hostfs::path_error(errno, host_path);
    }
    if (m.flags & O_CREAT) hostfs::forget_parent_directory(host_path);
    auto fail_open = [&](Status failure) -> OpenedFile {
        ::close(fd);
        if (publish) ::unlink(made.c_str());
        return failure;
    };
    auto fail_open_errno = [&](int err) { return fail_open(error_from_errno(err)); };
    if (!have_status && fstat(fd, &st) != 0) return fail_open_errno(errno);
    if (S_ISDIR(st.st_mode)) return fail_open_errno(EISDIR);
    // Readers take regular files only; a writer may still write to a device.
    if (!S_ISREG(st.st_mode) && m.read) return fail_open_errno(EACCES);
    if (existed && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return fail_open_errno(EACCES);
    // The status flags are the ones just opened with: no need to ask for them. On a
    // regular file O_NONBLOCK changes nothing, so only other files have it taken off.
    if (!S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail_open_errno(errno);

    if (share != ShareMode::deny_none) {
        struct flock lock {};
        lock.l_type = m.write ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;  // the whole file, however long it grows
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            int err = errno;
            if (err == EAGAIN || err == EACCES) return fail_open(kLockConflict);
            // A file system that cannot lock at all is used as DOS without file
            // sharing would use it; anything else is an error.
            if (err != ENOLCK && err != EINVAL && err != EOPNOTSUPP) return fail_open_errno(err);
        }
    }
    if (publish) {
        if (hostfs::rename_no_replace(made, host_path) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(made.c_str());
            return hostfs::path_error(err, host_path);
        }
        hostfs::forget_parent_directory(host_path);
    }
    if (m.truncate && ftruncate(fd, 0) != 0) return fail_open_errno(errno);
    if (m.append && m.text) {
        // DOS text files may end in Ctrl-Z; text appended after it would be unreadable.
        const int last = last_byte(fd, m.read || widened, host_path, st);
        if (last == kLastByteFailed) return fail_open_errno(errno);
        if (last == static_cast<unsigned char>(kCtrlZ) && ftruncate(fd, st.st_size - 1) != 0)
            return fail_open_errno(errno);
    }

    std::unique_ptr<DosFile> file(new DosFile());
    if (opened) *opened = st;
    file->fd_ = fd;
    file->text_ = m.text;
    file->can_read_ = m.read;
    file->can_write_ = m.write;
    file->append_ = m.append;
    file->host_path_ = host_path;
    file->subject_ = host_path;
    file->offset_ = m.append ? -1 : 0;
    return file;
}

DosFile::~DosFile() {
    // A caller that needs to know whether the last writes reached the file closes it
    // itself first.
    if (fd_ >= 0) set_aside(close(), "nobody is left to tell");
}

Status DosFile::close() {
    if (fd_ < 0) return {};
    Status closed = wbuf_.empty() ? Status{} : flush_write();
    // The descriptor is gone after close() even when it reports an error.
    if (::close(fd_) != 0 && errno != EINTR && closed) closed = fail(errno);
    fd_ = -1;
    rlen_ = 0;
    rpos_ = 0;
    return closed;
}

Status DosFile::fail(int host_errno) {
    return fail(error_from_errno(host_errno));
}

Status DosFile::fail(Status failure) {
    failure_ = failure;
    return failure;
}

void DosFile::keep_failure(int host_errno) {
    failure_ = error_from_errno(host_errno);
}

// ---------------------------------------------------------------------------
// Buffers

DosFile::Fill DosFile::fill() {
    check_break();
    // The block is allocated once per stream and refilled in place.
    if (!rbuf_) rbuf_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    rpos_ = 0;
    rlen_ = 0;
    const ssize_t n = read_host(rbuf_.get(), kBlockSize);
    if (n < 0) return Fill::failed;
    rlen_ = size_t(n);
    nul_looked_for_ = false;
    advance(n);
    eof_ = n == 0;
    return n > 0 ? Fill::bytes : Fill::end;
}

ssize_t DosFile::read_host(void* buffer, size_t n) {
    // After a failed read the stream reads no further until it is positioned again: the
    // bytes behind the failure would follow those before it as if none were lost.
    // A read that fails is no end of the file.
    if (read_failed_) {
        eof_ = false;
        return -1;
    }
    const ssize_t got = hostfs::read_retrying(fd_, buffer, n, -1, host_path_);
    if (got < 0) {
        keep_failure(errno);
        read_failed_ = true;
        eof_ = false;
    }
    return got;
}

Status DosFile::flush_write() {
    int err = 0;
    bool ok = write_all(fd_, wbuf_.data(), wbuf_.size(), err, subject_);
    if (ok) {
        advance(int64_t(wbuf_.size()));
    } else {
        offset_ = -1;
    }
    wbuf_.clear();
    return ok ? Status{} : fail(err);
}

void DosFile::drop_read_buffer() {
    if (rpos_ < rlen_) {
        const off_t at = lseek(fd_, -off_t(rlen_ - rpos_), SEEK_CUR);
        offset_ = at < 0 ? -1 : int64_t(at);
    }
    rlen_ = 0;
    rpos_ = 0;
}

Status DosFile::start_reading() {
    if (fd_ < 0 || !can_read_) return fail(EBADF);
    return wbuf_.empty() ? Status{} : flush_write();
}

Status DosFile::start_writing() {
    if (fd_ < 0 || !can_write_) return fail(EBADF);
    drop_read_buffer();
    return {};
}

Status DosFile::flush() {
    if (fd_ < 0) return fail(EBADF);
    return wbuf_.empty() ? Status{} : flush_write();
}

Status DosFile::sync() {
    if (const Status flushed = flush(); !flushed) return flushed;
    if (faults::fail(faults::Op::fsync, subject_) || fsync(fd_) != 0) return fail(errno);
    return {};
}

void DosFile::sync_directory() {
    hostfs::sync_parent_directory(host_path_);
}

// ---------------------------------------------------------------------------
// Reading

int DosFile::next_text_char() {
    if (rpos_ == rlen_) {
        const Fill filled = fill();
        if (filled != Fill::bytes) return filled == Fill::end ? EOF : kReadFailed;
    }
    char c = rbuf_[rpos_];
    if (c == kCtrlZ) {  // the end of a DOS text file; it stays unread
        eof_ = true;
        return EOF;
    }
    ++rpos_;
    if (c != '\r') return static_cast<unsigned char>(c);
    if (rpos_ == rlen_) {
        const Fill filled = fill();
        if (filled != Fill::bytes) return filled == Fill::end ? '\r' : kReadFailed;
    }
    if (rbuf_[rpos_] != '\n') return '\r';  // a lone CR is kept
    ++rpos_;
    return '\n';
}

bool DosFile::stopped_before_end() {
    int64_t at = tell();
    const int64_t end = size();
    if (at < 0 || end < 0) return true;
    char chunk[kTailChunk];
    while (at < end) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(end - at, int64_t{kTailChunk}));
        if (!read_at(at, chunk, n)) return true;
        if (std::any_of(chunk, chunk + n, [](char c) { return c != kCtrlZ; })) return true;
        at += static_cast<int64_t>(n);
    }
    return false;
}

int DosFile::get_char() {
    if (!start_reading()) {
        eof_ = false;
        return EOF;
    }
    if (text_) {
        const int c = next_text_char();
        return c == kReadFailed ? EOF : c;
    }
    if (rpos_ == rlen_ && fill() != Fill::bytes) return EOF;
    return static_cast<unsigned char>(rbuf_[rpos_++]);
}

Status DosFile::read_rest(std::string& out) {
    char block[4096];
    for (;;) {
        const Result<size_t> n = read(block, sizeof block);
        if (!n) return n.status();
        if (*n == 0) return {};
        out.append(block, *n);
    }
}

Result<size_t> DosFile::read(void* buffer, size_t n) {
    if (const Status started = start_reading(); !started) return started;
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    if (text_) {
        while (done < n) {
            const int c = next_text_char();
            if (c == kReadFailed) return failure_;
            if (c == EOF) break;
            out[done++] = char(c);
        }
        return done;
    }
    while (done < n) {
        if (rpos_ == rlen_) {
            if (n - done >= kBlockSize) {  // large reads go straight to the caller
                const ssize_t r = read_host(out + done, n - done);
                if (r < 0) return failure_;
                if (r == 0) {
                    eof_ = true;
                    break;
                }
                advance(r);
                done += size_t(r);
                continue;
            }
            const Fill filled = fill();
            if (filled == Fill::failed) return failure_;
            if (filled == Fill::end) break;
        }
        size_t take = std::min(n - done, rlen_ - rpos_);
        std::memcpy(out + done, rbuf_.get() + rpos_, take);
        rpos_ += take;
        done += take;
    }
    return done;
}

namespace {

// Where the first line feed, CR or Ctrl-Z of the `n` bytes at `p` lies (n when there is
// none): one pass finds the end of a text line and whatever would end its text early.
// Sixteen bytes are looked at together where the processor allows it.
size_t text_stop(const char* p, size_t n) {
    size_t at = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i z = _mm_set1_epi8(kCtrlZ);
    for (; n - at >= 16; at += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)),
                                         _mm_cmpeq_epi8(b, z));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
    }
#endif
    for (; at < n; ++at) {
        if (p[at] == '\n' || p[at] == '\r' || p[at] == kCtrlZ) return at;
    }
    return n;
}

// The length of the whole text line at `p` (its text, then LF or CR LF, all within the
// `n` bytes), with `text` set to its text's length; 0 when the line does not end in
// the bytes or a CR or Ctrl-Z ends its text early.
size_t whole_text_line(const char* p, size_t n, size_t& text) {
    text = text_stop(p, n);
    if (text == n) return 0;
    if (p[text] == '\n') return text + 1;
    if (p[text] == '\r' && text + 1 < n && p[text + 1] == '\n') return text + 2;
    return 0;
}

}  // namespace

bool DosFile::buffer_holds_nul(size_t from, size_t to) {
    if (!nul_looked_for_ || nul_at_ < from) {
        nul_looked_for_ = true;
        const void* nul = std::memchr(rbuf_.get() + from, '\0', rlen_ - from);
        nul_at_ = nul ? size_t(static_cast<const char*>(nul) - rbuf_.get()) : kNoNul;
    }
    return nul_at_ < to;
}

LineRead DosFile::read_line(std::string& line, size_t max_chars, bool& truncated) {
    line.clear();
    truncated = false;
    if (const Status started = start_reading(); !started) return started;
    bool any = false;
    line_held_nul_ = false;
    auto keep = [&](const char* data, size_t n) {
        size_t room = line.size() < max_chars ? max_chars - line.size() : 0;
        if (n > room) truncated = true;
        const size_t kept = std::min(n, room);
        if (kept > 0 && data == rbuf_.get() + rpos_ && buffer_holds_nul(rpos_, rpos_ + kept)) {
            line_held_nul_ = true;
        }
        line.append(data, kept);
    };
    // A line torn by a failed read is no line: nothing of it is given.
    auto failed = [&]() -> LineRead {
        line.clear();
        truncated = false;
        line_held_nul_ = false;
        return failure_;
    };
    for (;;) {
        if (rpos_ == rlen_) {
            const Fill filled = fill();
            if (filled == Fill::failed) return failed();
            if (filled == Fill::end) return any;
        }
        const char* p = rbuf_.get() + rpos_;
        size_t avail = rlen_ - rpos_;
        if (text_) {
            // The common line: its text, an optional CR and the line feed, all in the
            // buffer. The line feed (and CR) are taken with it.
            size_t text = 0;
            if (const size_t whole = whole_text_line(p, avail, text)) {
                keep(p, text);
                rpos_ += whole;
                return true;
            }
        }
        const void* nl = std::memchr(p, '\n', avail);
        size_t span = nl ? size_t(static_cast<const char*>(nl) - p) : avail;
        if (text_) {
            // The text ends at the first CR or Ctrl-Z before the line feed, if any.
            if (const void* cr = std::memchr(p, '\r', span))
                span = size_t(static_cast<const char*>(cr) - p);
            if (const void* z = std::memchr(p, kCtrlZ, span))
                span = size_t(static_cast<const char*>(z) - p);
        }
        if (span > 0) {
            any = true;
            keep(p, span);
            rpos_ += span;
            continue;
        }
        if (*p == '\n') {
            ++rpos_;
            return true;
        }
        // Text mode: CR (alone or before LF) or Ctrl-Z.
        const int c = next_text_char();
        if (c == kReadFailed) return failed();
        if (c == EOF) return any;
        if (c == '\n') return true;
        any = true;
        char cr = char(c);
        keep(&cr, 1);
    }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Translated bytes of a text-mode write gathered on the stack before they join the
// write buffer: a write of many short lines joins it in a few appends rather than in
// one per line and line end.
constexpr size_t kGatherSize = 2048;

// Bytes a text-mode write buffer holds at most: a block, then what one gathering
// adds before it is flushed.
constexpr size_t kTextBufferRoom = kBlockSize + kGatherSize;

}  // namespace

size_t DosFile::write(const void* data, size_t n) {
    check_break();
    if (!start_writing()) return 0;
    const char* in = static_cast<const char*>(data);
    if (!text_) {
        if (n >= kBlockSize) {  // large writes go straight to the file
            int err = 0;
            if (!wbuf_.empty() && !flush_write()) return 0;
            if (!write_all(fd_, in, n, err, subject_)) {
                offset_ = -1;
                keep_failure(err);
                return 0;
            }
            advance(int64_t(n));
            return n;
        }
        wbuf_.append(in, n);
        if (wbuf_.size() >= kBlockSize && !flush_write()) return 0;
        return n;
    }
    // The room for a block and a gathering is made once: a buffer grown by doubling
    // would copy itself each time.
    if (wbuf_.capacity() < kTextBufferRoom) wbuf_.reserve(kTextBufferRoom);
    char chunk[kGatherSize];
    size_t used = 0;
    size_t done = 0;
    size_t flushed = 0;  // input known to have reached the file
    // Moves what is gathered into the buffer, and the buffer to the file once it holds
    // a block; false when that write failed.
    auto drain = [&] {
        wbuf_.append(chunk, used);
        used = 0;
        if (wbuf_.size() < kBlockSize) return true;
        if (!flush_write()) return false;
        flushed = done;
        return true;
    };
    while (done < n) {
        const char* line = in + done;
        const char* feed = static_cast<const char*>(std::memchr(line, '\n', n - done));
        const size_t span = feed ? size_t(feed - line) : n - done;
        if (used + span + 2 > sizeof chunk) {
            if (!drain()) return flushed;
            if (span + 2 > sizeof chunk) {  // a long line goes straight to the buffer
                wbuf_.append(line, span);
                if (feed) wbuf_ += "\r\n";
                done += span + (feed ? 1 : 0);
                if (!drain()) return flushed;
                continue;
            }
        }
        std::memcpy(chunk + used, line, span);
        used += span;
        if (feed) {
            chunk[used++] = '\r';
            chunk[used++] = '\n';
        }
        done += span + (feed ? 1 : 0);
    }
    if (!drain()) return flushed;
    return n;
}

Status DosFile::write_text(std::string_view text) {
    return write(text.data(), text.size()) == text.size() ? Status{} : failure_;
}

int DosFile::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprintf(format, args);
    va_end(args);
    return n;
}

int DosFile::vprintf(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        keep_failure(EINVAL);
        return -1;
    }
    if (size_t(n) < sizeof small) return write(small, size_t(n)) == size_t(n) ? n : -1;
    std::string text(size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(n));
    return write(text.data(), text.size()) == text.size() ? n : -1;
}

// ---------------------------------------------------------------------------
// Positions

Status DosFile::seek(int64_t offset, int whence) {
    if (fd_ < 0) return fail(EBADF);
    if (!wbuf_.empty()) {
        if (const Status flushed = flush_write(); !flushed) return flushed;
    }
    drop_read_buffer();
    read_failed_ = false;
    // Already there (a file just opened, asked to start at its beginning).
    if (whence == SEEK_SET && offset >= 0 && offset_ == offset && !append_) {
        eof_ = false;
        return {};
    }
    const off_t at = lseek(fd_, off_t(offset), whence);
    if (at < 0) {
        offset_ = -1;
        return fail(errno);
    }
    offset_ = int64_t(at);
    eof_ = false;
    return {};
}

int64_t DosFile::tell() {
    if (fd_ < 0) {
        keep_failure(EBADF);
        return -1;
    }
    if (!wbuf_.empty() && !flush_write()) return -1;
    // Another writer may have made an append stream's file longer.
    if (offset_ < 0 || append_) {
        const off_t pos = lseek(fd_, 0, SEEK_CUR);
        if (pos < 0) {
            keep_failure(errno);
            return -1;
        }
        offset_ = int64_t(pos);
    }
    return offset_ - int64_t(rlen_ - rpos_);
}

int64_t DosFile::size() {
    if (fd_ < 0) {
        keep_failure(EBADF);
        return -1;
    }
    if (!wbuf_.empty() && !flush_write()) return -1;
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        keep_failure(errno);
        return -1;
    }
    return int64_t(st.st_size);
}

namespace {

FileStamp stamp_of(const struct stat& st) {
    FileStamp stamp;
    stamp.device = uint64_t(st.st_dev);
    stamp.inode = uint64_t(st.st_ino);
    stamp.size = uint64_t(st.st_size);
    stamp.mtime_sec = int64_t(st.st_mtim.tv_sec);
    stamp.mtime_nsec = int64_t(st.st_mtim.tv_nsec);
    return stamp;
}

}  // namespace

Status DosFile::stamp(FileStamp& out) {
    if (fd_ < 0) return fail(EBADF);
    if (!wbuf_.empty()) {
        if (const Status flushed = flush_write(); !flushed) return flushed;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0) return fail(errno);
    out = stamp_of(st);
    return {};
}

Status DosFile::read_at(int64_t offset, void* buffer, size_t n) {
    if (const Status started = start_reading(); !started) return started;
    drop_read_buffer();
    char* out = static_cast<char*>(buffer);
    for (size_t done = 0; done < n;) {
        const ssize_t r =
            hostfs::read_retrying(fd_, out + done, n - done, offset + int64_t(done), host_path_);
        if (r < 0) return fail(errno);
        // The record ends past the end of the file: no error of the host's.
        if (r == 0) return error_of(kUnknownError);
        done += size_t(r);
    }
    return {};
}

Status DosFile::write_at(int64_t offset, const void* data, size_t n) {
    if (const Status started = start_writing(); !started) return started;
    // The host writes an append stream's positioned writes at its end.
    if (append_) return fail(EINVAL);
    if (!wbuf_.empty()) {
        if (const Status flushed = flush_write(); !flushed) return flushed;
    }
    const char* in = static_cast<const char*>(data);
    for (size_t done = 0; done < n;) {
        ssize_t w = faults::fail(faults::Op::write, subject_)
                        ? -1
                        : pwrite(fd_, in + done, n - done, off_t(offset + int64_t(done)));
        if (w < 0 && (errno == EINTR || retry_device_error(errno, true))) continue;
        if (w <= 0) return fail(w < 0 ? errno : EIO);
        done += size_t(w);
    }
    return {};
}

Status DosFile::truncate(int64_t size) {
    if (const Status started = start_writing(); !started) return started;
    if (!wbuf_.empty()) {
        if (const Status flushed = flush_write(); !flushed) return flushed;
    }
    int rc;
    do {
        rc = ftruncate(fd_, off_t(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? Status{} : fail(errno);
}

// ---------------------------------------------------------------------------
// ReplaceFile

namespace {

// Whether an existing entry may be replaced: a regular file with the owner's write
// permission, not a symbolic link; else the error why not.
Status replaceable(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return kLinkRefused;
    if (S_ISDIR(st.st_mode)) return error_from_errno(EISDIR);
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return error_from_errno(EACCES);
    return {};
}

// The new file gets the owner, group and permissions of the one it replaces. Root
// keeps the owner; another user can give only its own groups, so where the owner
// cannot be kept the group still is when allowed.
void keep_owner_and_mode(int fd, const struct stat& old) {
    // Where the new file has them already (the usual case), nothing is changed.
    struct stat made;
    const bool known = fstat(fd, &made) == 0;
    const bool same_owner = known && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!same_owner && fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // The directory's group stays.
    }
    // After the owner: a change of owner clears permission bits.
    if (!same_owner || (made.st_mode & 07777) != (old.st_mode & 0777))
        fchmod(fd, old.st_mode & 0777);
}

}  // namespace

OpenedReplacement ReplaceFile::open(std::string_view dos_path, const char* mode) {
    check_break();
    bool text = true;
    if (!mode || mode[0] != 'w') return error_from_errno(EINVAL);
    for (const char* p = mode + 1; *p; ++p) {
        if (*p != 't' && *p != 'b') return error_from_errno(EINVAL);
        text = *p == 't';
    }
    std::string target;
    if (const Status named = to_host_path(dos_path, target); !named) return named;

    std::unique_ptr<ReplaceFile> replace(new ReplaceFile());
    struct stat st;
    bool have_old = lstat(target.c_str(), &st) == 0;
    if (have_old) {
        if (const Status may = replaceable(st); !may) return may;
        // The status of the file then held, which a swap since the look cannot change.
        OpenedFile old =
            DosFile::open_host(target, "r+b", ShareMode::deny_write, LinkRule::refuse, &st, &st);
        if (!old) return old.status();
        replace->lock_ = std::move(old).take();
        if (const Status may = replaceable(st); !may) return may;
    }

    std::string dir = hostfs::parent_of(target);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
        temp = hostfs::temp_name(dir);
        fd = faults::fail(faults::Op::open, target)
                 ? -1
                 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return hostfs::path_error(errno, temp);
    hostfs::forget_parent_directory(temp);
    // Held while it is written, so that no clean-up of another node takes it for a
    // dead run's leftover.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_OFD_SETLK, &lock);
    if (have_old) keep_owner_and_mode(fd, st);
    std::unique_ptr<DosFile> file(new DosFile());
    file->fd_ = fd;
    file->text_ = text;
    file->can_write_ = true;
    file->host_path_ = temp;
    file->subject_ = target;
    replace->temp_ = std::move(file);
    replace->temp_host_ = temp;
    replace->target_host_ = target;
    return replace;
}

ReplaceFile::~ReplaceFile() {
    if (temp_host_.empty()) return;
    temp_.reset();
    unlink(temp_host_.c_str());
    hostfs::forget_parent_directory(temp_host_);
}

Status ReplaceFile::commit() {
    if (committed_ || temp_host_.empty()) return error_from_errno(EBADF);
    // A write that failed on the way (a full disk) leaves the old file in place.
    Status done = temp_->failure();
    if (done) done = temp_->flush();
    if (done && (faults::fail(faults::Op::fsync, target_host_) || fsync(temp_->fd()) != 0))
        done = temp_->fail(errno);
    // The new file as it is put in place (a rename keeps its stamp).
    struct stat written;
    written_stamped_ = done && fstat(temp_->fd(), &written) == 0;
    if (written_stamped_) written_stamp_ = stamp_of(written);
    if (done) done = temp_->close();
    if (done && (faults::fail(faults::Op::rename, target_host_) ||
                 rename(temp_host_.c_str(), target_host_.c_str()) != 0)) {
        done = error_from_errno(errno);
    }
    if (!done) {
        temp_.reset();
        unlink(temp_host_.c_str());
        hostfs::forget_parent_directory(temp_host_);
        temp_host_.clear();
        lock_.reset();
        watching_ = false;
        return done;
    }
    faults::replaced(target_host_);
    // The rename itself reaches the disk with the directory.
    hostfs::sync_parent_directory(target_host_);
    hostfs::forget_parent_directory(target_host_);
    temp_host_.clear();
    committed_ = true;
    // The old file is gone from the directory; let the waiting go on, unless a last
    // look at it is still to come.
    if (!watching_) lock_.reset();
    return {};
}

namespace {

// A digest of the first `length` bytes of `file`, to tell later whether they changed
// (within one run: std::hash is the process's own).
constexpr uint64_t kDigestSeed = 14695981039346656037ull;
constexpr uint64_t kDigestPrime = 1099511628211ull;

Result<uint64_t> digest_of(DosFile& file, uint64_t length) {
    std::string block(size_t(std::min<uint64_t>(length, kBlockSize)), '\0');
    uint64_t digest = kDigestSeed;
    for (uint64_t at = 0; at < length;) {
        const size_t n = size_t(std::min<uint64_t>(length - at, block.size()));
        if (const Status read = file.read_at(int64_t(at), block.data(), n); !read) return read;
        digest = (digest ^ std::hash<std::string_view>{}(std::string_view(block.data(), n))) *
                 kDigestPrime;
        at += n;
    }
    return digest;
}

}  // namespace

Status ReplaceFile::watch_old(uint64_t length) {
    if (!lock_) return DosError::file_not_found;  // there is no old file
    const Result<uint64_t> digest = digest_of(*lock_, length);
    if (!digest) return digest.status();
    watching_ = true;
    watched_length_ = length;
    watched_digest_ = *digest;
    return {};
}

Result<OldFileGain> ReplaceFile::last_look() {
    OldFileGain gain;
    if (!watching_ || !committed_ || !lock_) return gain;
    watching_ = false;
    // The old file is let go whatever the look finds.
    const std::unique_ptr<DosFile> old = std::move(lock_);
    const int64_t size = old->size();
    if (size < 0) return old->failure();
    if (uint64_t(size) < watched_length_) {
        gain.overwritten = true;
        return gain;
    }
    const Result<uint64_t> digest = digest_of(*old, watched_length_);
    if (!digest) return digest.status();
    if (*digest != watched_digest_) {
        gain.overwritten = true;
        return gain;
    }
    gain.appended.resize(size_t(uint64_t(size) - watched_length_));
    if (const Status read =
            old->read_at(int64_t(watched_length_), gain.appended.data(), gain.appended.size());
        !read)
        return read;
    return gain;
}

Status ReplaceFile::old_stamp(FileStamp& out) {
    if (!lock_) return DosError::file_not_found;  // there is no old file
    return lock_->stamp(out);
}

bool ReplaceFile::written_stamp(FileStamp& out) const {
    if (!committed_ || !written_stamped_) return false;
    out = written_stamp_;
    return true;
}

Status ReplaceFile::backup_old(std::string_view backup_dos_path) {
    if (!lock_) return DosError::file_not_found;  // there is no old file
    std::string backup;
    if (const Status named = to_host_path(backup_dos_path, backup); !named) return named;
    if (backup == target_host_) return {};
    struct stat old_backup;
    if (lstat(backup.c_str(), &old_backup) == 0) {
        if (const Status may = replaceable(old_backup); !may) return may;
    }
    // The backup is made under a temporary name and renamed into place, so an older
    // backup stays until the new one is complete.
    std::string dir = hostfs::parent_of(backup);
    std::string temp;
    int err = EEXIST;
    for (int attempt = 0; attempt < kTempNameAttempts && err == EEXIST; ++attempt) {
        temp = hostfs::temp_name(dir);
        const bool linked = !faults::fail(faults::Op::link, backup) &&
                            link(target_host_.c_str(), temp.c_str()) == 0;
        err = linked ? 0 : errno;
    }
    if (err == EXDEV || err == EPERM || err == EMLINK || err == EOPNOTSUPP) {
        // No hard link here: a copy with the old file's time.
        Status copied = DosError::file_exists;
        for (int attempt = 0; attempt < kTempNameAttempts && copied.is(DosError::file_exists);
             ++attempt) {
            temp = hostfs::temp_name(dir);
            copied = hostfs::copy_file(target_host_, temp, backup);
        }
        if (!copied) return copied;
        err = 0;
    }
    if (err) return hostfs::path_error(err, temp);
    hostfs::forget_parent_directory(temp);
    if (faults::fail(faults::Op::rename, backup) || rename(temp.c_str(), backup.c_str()) != 0) {
        err = errno;
        unlink(temp.c_str());
        return hostfs::path_error(err, backup);
    }
    // Renaming onto another name of the same file leaves both names.
    struct stat st;
    if (lstat(temp.c_str(), &st) == 0) unlink(temp.c_str());
    hostfs::forget_parent_directory(backup);
    return {};
}

}  // namespace dos
