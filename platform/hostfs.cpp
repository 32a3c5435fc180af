// Host-side helpers of the file-system half of the layer: the cache of directory
// listings behind the case-insensitive lookup, path pieces, path errors, file copy.
#include "platform/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "platform/asciicase.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/faults.h"
#include "platform/process.h"

namespace dos::hostfs {

namespace {

int64_t to_ns(const timespec& t) {
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A listing read while the directory's time is within one clock step of now could miss
// a later change that keeps the same time, so such a listing is read again on its next
// use. Times with nanoseconds come from the kernel's coarse clock (a step of at most
// 10 ms); whole seconds mean a file system that keeps seconds (ext3) or two (FAT).
constexpr int64_t kFineTimestampStepNs = 20'000'000;
constexpr int64_t kCoarseTimestampStepNs = 2'000'000'000;

bool listing_is_racy(const timespec& mtime, const timespec& listed_at) {
    int64_t step = mtime.tv_nsec == 0 ? kCoarseTimestampStepNs : kFineTimestampStepNs;
    int64_t m = to_ns(mtime), now = to_ns(listed_at);
    return m >= now - step && m <= now + step;
}

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtime_ns = 0;
    bool racy = false;
    // The names as the directory gave them, sorted by bytes in place on the first
    // use that asks for that order.
    std::vector<std::string> names;
    bool in_byte_order = false;
    // Indexes into `names` ordered ignoring case, equal names in byte order; built on
    // the first lookup (and again after the names were sorted).
    std::vector<uint32_t> by_folded;
    bool indexed = false;
    uint64_t last_use = 0;  // when it was last served, to drop the longest unused
};

// Listings kept at once: a pass over the areas looks at each area's directory for a
// while and then goes on, so the cache stays small however large the board is.
constexpr size_t kMaxListings = 16;

// Temporary names: ".kvr<pid>.<n>.tmp"; the owner mark of a work directory:
// ".kvr<pid>.own". Work directories are "temp.NNN".
constexpr std::string_view kTempPrefix = ".kvr";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kOwnerMarkSuffix = ".own";
constexpr std::string_view kWorkDirPrefix = "temp.";
constexpr size_t kWorkDirDigits = 3;
constexpr size_t kMaxPidDigits = 10;

// Reads the digits at the start of `text` into `number`; the count of digits taken.
size_t take_number(std::string_view text, long& number) {
    size_t n = 0;
    number = 0;
    while (n < text.size() && n < kMaxPidDigits && text[n] >= '0' && text[n] <= '9') {
        number = number * 10 + (text[n] - '0');
        ++n;
    }
    return n;
}

// The process id in ".kvr<pid>" followed by `rest`, where rest is ".own" (owner mark)
// or ".<n>.tmp" (temporary name) as `mark` asks.
bool named_owner(std::string_view name, bool mark, long& pid) {
    if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
    name.remove_prefix(kTempPrefix.size());
    size_t digits = take_number(name, pid);
    if (digits == 0) return false;
    name.remove_prefix(digits);
    if (mark) return name == kOwnerMarkSuffix;
    if (name.empty() || name[0] != '.') return false;
    name.remove_prefix(1);
    long counter = 0;
    digits = take_number(name, counter);
    return digits > 0 && name.substr(digits) == kTempSuffix;
}

bool temp_owner(std::string_view name, long& pid) {
    return named_owner(name, false, pid);
}

bool is_work_directory_name(std::string_view name) {
    if (name.size() != kWorkDirPrefix.size() + kWorkDirDigits) return false;
    if (!equal_ignore_case(name.substr(0, kWorkDirPrefix.size()), kWorkDirPrefix)) return false;
    for (char c : name.substr(kWorkDirPrefix.size())) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A work directory (a real directory, not a link) whose owner mark names a run that
// is no longer alive.
bool dead_work_directory(int parent_fd, const std::string& name) {
    int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool marked = false, alive = false;
    while (struct dirent* e = readdir(dir)) {
        long pid = 0;
        if (!named_owner(e->d_name, true, pid)) continue;
        marked = true;
        alive |= process_alive(pid);
    }
    closedir(dir);
    return marked && !alive;
}

// Whether another open holds a lock on the file (a writer on another host, whose
// process id says nothing here).
bool held_locked(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Removes one leftover entry of the directory open as `dir_fd`: a file or link is
// unlinked unless somebody holds it locked, a directory emptied and removed.
bool remove_leftover(int dir_fd, const std::string& name) {
    struct stat st;
    if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        set_aside(empty_directory_at(fd, name, true, nullptr, nullptr),
                  "what could not be emptied keeps the directory, which its removal tells");
        close(fd);
        return unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) == 0;
    }
    if (S_ISREG(st.st_mode)) {
        int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        bool locked = held_locked(fd);
        close(fd);
        if (locked) return false;
    }
    return unlinkat(dir_fd, name.c_str(), 0) == 0;
}

std::map<std::string, Listing>& cache() {
    static std::map<std::string, Listing> listings;
    return listings;
}

uint64_t next_use() {
    static uint64_t uses = 0;
    return ++uses;
}

// Makes room for one more listing by dropping the one unused the longest.
void drop_stale_listing(std::map<std::string, Listing>& listings) {
    if (listings.size() < kMaxListings) return;
    auto oldest = listings.begin();
    for (auto it = listings.begin(); it != listings.end(); ++it) {
        if (it->second.last_use < oldest->second.last_use) oldest = it;
    }
    listings.erase(oldest);
}

// The first eight bytes of a name (letters as capitals where `fold` says) as one
// number that orders as those bytes do; a shorter name is padded with zeros, which no
// name holds. Sorting by it first leaves the full comparison to names that share
// their first eight bytes.
uint64_t prefix_key(std::string_view name, bool fold) {
    uint64_t key = 0;
    for (size_t i = 0; i < sizeof key; ++i) {
        char c = i < name.size() ? name[i] : '\0';
        if (fold) c = upper_ascii(c);
        key = key << 8 | static_cast<unsigned char>(c);
    }
    return key;
}

using KeyedIndex = std::pair<uint64_t, uint32_t>;  // prefix key, index into the names

std::vector<KeyedIndex> keyed_indexes(const std::vector<std::string>& names, bool fold) {
    std::vector<KeyedIndex> keys(names.size());
    for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = {prefix_key(names[i], fold), i};
    return keys;
}

void sort_by_bytes(std::vector<std::string>& names) {
    std::vector<KeyedIndex> keys = keyed_indexes(names, false);
    std::sort(keys.begin(), keys.end(), [&names](const KeyedIndex& a, const KeyedIndex& b) {
        if (a.first != b.first) return a.first < b.first;
        return names[a.second] < names[b.second];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const KeyedIndex& key : keys) sorted.push_back(std::move(names[key.second]));
    names.swap(sorted);
}

// Bytes of directory entries asked of the system at a time.
constexpr size_t kListingReadBytes = 32768;

Status read_listing(const std::string& host_dir, Listing& listing) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        return error_from_errno(err, err == ENOENT);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const Status failed = error_from_errno(errno);
        close(fd);
        return failed;
    }
    listing.names.clear();
    listing.by_folded.clear();
    listing.indexed = false;
    // Room for about as many names as the directory's size suggests (file systems
    // give a few dozen bytes per entry), so that the list is not moved as it grows.
    constexpr off_t kBytesPerName = 32;
    constexpr off_t kMostNamesReserved = 4096;
    listing.names.reserve(
        static_cast<size_t>(std::clamp<off_t>(st.st_size / kBytesPerName, 0, kMostNamesReserved)));
    // The entries are read straight off the descriptor, in the order the directory
    // gives them: a directory stream would only ask again for what is known here.
    std::vector<char> buffer(kListingReadBytes);
    int err = 0;
    for (;;) {
        const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            err = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
            at += e->d_reclen;
            std::string_view name = e->d_name;
            if (name == "." || name == "..") continue;
            listing.names.emplace_back(name);
        }
    }
    close(fd);
    if (err != 0) return error_from_errno(err);
    listing.in_byte_order = false;
    listing.dev = st.st_dev;
    listing.ino = st.st_ino;
    listing.mtime_ns = to_ns(st.st_mtim);
    listing.racy = listing_is_racy(st.st_mtim, now);
    return {};
}

Result<Listing*> current_listing(const std::string& host_dir) {
    auto& listings = cache();
    auto it = listings.find(host_dir);
    if (it != listings.end() && !it->second.racy) {
        struct stat st;
        if (stat(host_dir.c_str(), &st) == 0 && st.st_dev == it->second.dev &&
            st.st_ino == it->second.ino && to_ns(st.st_mtim) == it->second.mtime_ns) {
            it->second.last_use = next_use();
            return &it->second;
        }
    }
    Listing fresh;
    if (const Status read = read_listing(host_dir, fresh); !read) {
        if (it != listings.end()) listings.erase(it);
        return read;
    }
    fresh.last_use = next_use();
    if (it != listings.end()) {
        it->second = std::move(fresh);
        return &it->second;
    }
    drop_stale_listing(listings);
    return &listings.emplace(host_dir, std::move(fresh)).first->second;
}

// The listing's names in order ignoring case (equal names in byte order), made on
// first use. Names all of one case mostly come in that order already.
const std::vector<uint32_t>& folded_order(Listing& listing) {
    const std::vector<std::string>& names = listing.names;
    std::vector<uint32_t>& order = listing.by_folded;
    if (listing.indexed) return order;
    std::vector<KeyedIndex> keys = keyed_indexes(names, true);
    const auto before = [&names](const KeyedIndex& a, const KeyedIndex& b) {
        if (a.first != b.first) return a.first < b.first;
        const int c = compare_ignore_case(names[a.second], names[b.second]);
        return c != 0 ? c < 0 : names[a.second] < names[b.second];
    };
    if (!std::is_sorted(keys.begin(), keys.end(), before))
        std::sort(keys.begin(), keys.end(), before);
    order.resize(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = keys[i].second;
    listing.indexed = true;
    return order;
}

// The listing's names in byte order, sorted on first use.
const std::vector<std::string>& names_by_bytes(Listing& listing) {
    if (!listing.in_byte_order) {
        sort_by_bytes(listing.names);
        listing.in_byte_order = true;
        listing.indexed = false;  // its indexes named the old places
    }
    return listing.names;
}

}  // namespace

Names directory_names(const std::string& host_dir) {
    Result<Listing*> listing = current_listing(host_dir);
    if (!listing) return listing.status();
    return &names_by_bytes(**listing);
}

Names directory_names_as_listed(const std::string& host_dir) {
    Result<Listing*> listing = current_listing(host_dir);
    if (!listing) return listing.status();
    return &(*listing)->names;
}

Names directory_names_ignoring_case(const std::string& host_dir,
                                    const std::vector<uint32_t>*& by_folded) {
    Result<Listing*> listing = current_listing(host_dir);
    if (!listing) return listing.status();
    by_folded = &folded_order(**listing);
    return &(*listing)->names;
}

Result<int> match_ignoring_case(const std::string& host_dir, std::string_view name,
                                std::string& found) {
    Result<Listing*> listing = current_listing(host_dir);
    if (!listing) return listing.status();
    const std::vector<std::string>& names = (*listing)->names;
    const std::vector<uint32_t>& order = folded_order(**listing);
    auto first = std::lower_bound(order.begin(), order.end(), name,
                                  [&names](uint32_t index, std::string_view wanted) {
                                      return compare_ignore_case(names[index], wanted) < 0;
                                  });
    int matches = 0;
    for (auto it = first; it != order.end() && equal_ignore_case(names[*it], name); ++it) {
        if (matches++ == 0) found = names[*it];
    }
    return matches;
}

void forget_directory(const std::string& host_dir) {
    auto& listings = cache();
    if (host_dir == "/") {
        listings.clear();
        return;
    }
    listings.erase(host_dir);
    std::string below = host_dir + "/";
    auto it = listings.lower_bound(below);
    while (it != listings.end() && it->first.compare(0, below.size(), below) == 0) {
        it = listings.erase(it);
    }
}

void forget_parent_directory(const std::string& host_path) {
    cache().erase(parent_of(host_path));
}

std::string parent_of(const std::string& host_path) {
    size_t end = host_path.find_last_not_of('/');
    if (end == std::string::npos) return "/";
    size_t slash = host_path.rfind('/', end);
    if (slash == std::string::npos) return ".";
    size_t keep = host_path.find_last_not_of('/', slash);
    if (keep == std::string::npos) return "/";
    return host_path.substr(0, keep + 1);
}

void sync_parent_directory(const std::string& host_path) {
    const int dir_fd = ::open(parent_of(host_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        fsync(dir_fd);
        ::close(dir_fd);
    }
}

std::string_view base_name(const std::string& host_path) {
    std::string_view path = host_path;
    size_t end = path.find_last_not_of('/');
    if (end == std::string_view::npos) return {};
    path = path.substr(0, end + 1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

namespace {
bool rename_flag_unsupported = false;
}  // namespace

void rename_without_flag_for_test(bool on) {
    rename_flag_unsupported = on;
}

int rename_no_replace(const std::string& from, const std::string& to) {
    if (!rename_flag_unsupported) {
        int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result == 0 || (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
            return result;
    }
    // A file system without the flag (NFS, some FUSE file systems): a hard link is made
    // only where the name is free, at once, so another node's file of that name is
    // never replaced; then the old name goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return -1;
    // Nor hard links (or a directory): look first, then rename.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

Status path_error(int host_errno, const std::string& host_path) {
    bool missing_directory = false;
    if (host_errno == ENOENT) {
        struct stat st;
        std::string parent = parent_of(host_path);
        missing_directory = stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    }
    return error_from_errno(host_errno, missing_directory);
}

uint8_t attributes_of(const struct stat& st, std::string_view name) {
    uint8_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
    if (is_hidden_name(name)) attributes |= kAttrHidden;
    return attributes;
}

ssize_t read_retrying(int fd, void* buffer, size_t n, int64_t offset,
                      const std::string& host_path) {
    ssize_t got;
    do {
        if (faults::fail(faults::Op::read, host_path)) {
            got = -1;
        } else {
            got = offset < 0 ? read(fd, buffer, n) : pread(fd, buffer, n, off_t(offset));
        }
    } while (got < 0 && (errno == EINTR || retry_device_error(errno, false)));
    return got;
}

Status copy_file(const std::string& from, const std::string& to, const std::string& subject) {
    const std::string& copy_for = subject.empty() ? to : subject;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) return errno == ELOOP ? Status{kLinkRefused} : path_error(errno, from);
    struct stat st;
    int status_error = fstat(in, &st) != 0    ? errno
                       : S_ISDIR(st.st_mode)  ? EISDIR
                       : !S_ISREG(st.st_mode) ? EACCES
                                              : 0;
    if (status_error) {
        close(in);
        return error_from_errno(status_error);
    }
    int out = faults::fail(faults::Op::open, copy_for)
                  ? -1
                  : open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const Status failed = path_error(errno, to);
        close(in);
        return failed;
    }
    forget_parent_directory(to);
    int err = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        // Device errors go to the critical-error handler as on every stream.
        const ssize_t n = read_retrying(in, buffer.data(), buffer.size(), -1, from);
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = faults::fail(faults::Op::write, copy_for)
                            ? -1
                            : write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && (errno == EINTR || retry_device_error(errno, true))) continue;
            if (w < 0) {
                err = errno;
                break;
            }
            done += w;
        }
        if (err) break;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (!err && fchmod(out, st.st_mode & 0777) != 0) err = errno;
    if (!err && (faults::fail(faults::Op::fsync, copy_for) || fsync(out) != 0)) err = errno;
    if (!err && futimens(out, times) != 0) err = errno;
    if (close(out) != 0 && !err) err = errno;
    close(in);
    if (err) {
        unlink(to.c_str());
        return error_from_errno(err);
    }
    return {};
}

Status empty_directory_at(int dir_fd, const std::string& shown, bool recurse, RemoveReport report,
                          void* context) {
    Status result;
    auto fail = [&](const std::string& path, int err) {
        const Status failed = error_from_errno(err);
        if (report) report(path, failed, context);
        if (result) result = failed;
    };
    int list_fd = dup(dir_fd);
    DIR* dir = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
    if (!dir) {
        const Status failed = error_from_errno(errno);
        if (list_fd >= 0) close(list_fd);
        return failed;
    }
    std::vector<std::string> names;
    while (struct dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = shown + "\\" + name;
        struct stat st;
        if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            fail(path, errno);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!recurse) continue;
            // A directory an upload made unreadable is opened up before it is emptied.
            fchmodat(dir_fd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
            int sub = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                fail(path, errno);
                continue;
            }
            const Status inner = empty_directory_at(sub, path, true, report, context);
            close(sub);
            if (result) result = inner;
            if (faults::fail(faults::Op::remove, name) ||
                unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0)
                fail(path, errno);
            continue;
        }
        if (faults::fail(faults::Op::remove, name) || unlinkat(dir_fd, name.c_str(), 0) != 0)
            fail(path, errno);
    }
    return result;
}

std::string temp_name(const std::string& host_dir) {
    static unsigned counter = 0;
    remove_dead_leftovers(host_dir);
    std::string name(kTempPrefix);
    name += std::to_string(dos::process_id()) + "." + std::to_string(counter++);
    name += kTempSuffix;
    return join(host_dir, name);
}

std::string owner_mark_name() {
    std::string name(kTempPrefix);
    name += std::to_string(dos::process_id());
    name += kOwnerMarkSuffix;
    return name;
}

bool process_alive(long pid) {
    if (pid == dos::process_id()) return true;
    if (pid <= 0 || pid != long(pid_t(pid))) return false;
    // A process of another user answers EPERM: it is alive all the same.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

namespace {

// Removes the entries of a host directory that `candidate` names and `gone` (asked with
// the open directory) finds left by a run that is gone. Its failures are no caller's:
// they are passed over.
template <typename Candidate, typename Gone>
void sweep_directory(const std::string& host_dir, Candidate candidate, Gone gone) {
    const Names listed = directory_names_as_listed(host_dir);
    if (!listed) return;
    // Only candidates are looked at further; they are copied, as the removals change
    // the cache.
    std::vector<std::string> names;
    for (const std::string& name : **listed) {
        if (candidate(name)) names.push_back(name);
    }
    if (names.empty()) return;
    int dir_fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    bool removed = false;
    for (const std::string& name : names) {
        if (gone(dir_fd, name)) removed |= remove_leftover(dir_fd, name);
    }
    close(dir_fd);
    if (removed) forget_directory(host_dir);
}

}  // namespace

void remove_unlocked_files(const std::string& host_dir, bool (*matches)(std::string_view name)) {
    // A regular file: remove_leftover takes it unless somebody holds it locked.
    sweep_directory(host_dir, matches, [](int dir_fd, const std::string& name) {
        struct stat st;
        return fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    });
}

void remove_dead_leftovers(const std::string& host_dir) {
    static std::set<std::string> swept;
    if (!swept.insert(host_dir).second) return;
    sweep_directory(
        host_dir,
        [](const std::string& name) {
            long pid = 0;
            return temp_owner(name, pid) || is_work_directory_name(name);
        },
        [](int dir_fd, const std::string& name) {
            long pid = 0;
            if (temp_owner(name, pid)) return !process_alive(pid);
            return dead_work_directory(dir_fd, name);
        });
}

}  // namespace dos::hostfs
