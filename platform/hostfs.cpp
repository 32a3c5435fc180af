// Host-side helpers of the file-system half of the layer: the cache of directory
// listings behind the case-insensitive lookup, path pieces, path errors, file copy.
#include "platform/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <unordered_map>

#include "platform/dirscan.h"
#include "platform/doserr.h"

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
    std::vector<std::string> names;  // sorted by bytes
    // Folded name -> indexes into `names`, in byte order; built on the first lookup.
    std::unordered_map<std::string, std::vector<uint32_t>> by_folded;
    bool indexed = false;
};

std::map<std::string, Listing>& cache() {
    static std::map<std::string, Listing> listings;
    return listings;
}

bool read_listing(const std::string& host_dir, Listing& listing) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        set_doserrno_from_errno(err, err == ENOENT);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        set_doserrno_from_errno(errno);
        close(fd);
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        set_doserrno_from_errno(errno);
        close(fd);
        return false;
    }
    listing.names.clear();
    listing.by_folded.clear();
    listing.indexed = false;
    for (;;) {
        errno = 0;
        dirent* e = readdir(dir);
        if (!e) break;
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        listing.names.emplace_back(name);
    }
    int err = errno;
    closedir(dir);
    if (err != 0) {
        set_doserrno_from_errno(err);
        return false;
    }
    std::sort(listing.names.begin(), listing.names.end());
    listing.dev = st.st_dev;
    listing.ino = st.st_ino;
    listing.mtime_ns = to_ns(st.st_mtim);
    listing.racy = listing_is_racy(st.st_mtim, now);
    return true;
}

Listing* current_listing(const std::string& host_dir) {
    auto& listings = cache();
    auto it = listings.find(host_dir);
    if (it != listings.end() && !it->second.racy) {
        struct stat st;
        if (stat(host_dir.c_str(), &st) == 0 && st.st_dev == it->second.dev &&
            st.st_ino == it->second.ino && to_ns(st.st_mtim) == it->second.mtime_ns) {
            return &it->second;
        }
    }
    Listing fresh;
    if (!read_listing(host_dir, fresh)) {
        if (it != listings.end()) listings.erase(it);
        return nullptr;
    }
    Listing& slot = listings[host_dir];
    slot = std::move(fresh);
    return &slot;
}

}  // namespace

const std::vector<std::string>* directory_names(const std::string& host_dir) {
    Listing* listing = current_listing(host_dir);
    return listing ? &listing->names : nullptr;
}

int match_ignoring_case(const std::string& host_dir, std::string_view name, std::string& found) {
    Listing* listing = current_listing(host_dir);
    if (!listing) return -1;
    if (!listing->indexed) {
        for (uint32_t i = 0; i < listing->names.size(); ++i) {
            listing->by_folded[folded(listing->names[i])].push_back(i);
        }
        listing->indexed = true;
    }
    auto it = listing->by_folded.find(folded(name));
    if (it == listing->by_folded.end()) return 0;
    found = listing->names[it->second.front()];
    return int(it->second.size());
}

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = fold(c);
    return out;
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

void set_path_error(int host_errno, const std::string& host_path) {
    bool missing_directory = false;
    if (host_errno == ENOENT) {
        struct stat st;
        std::string parent = parent_of(host_path);
        missing_directory = stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    }
    set_doserrno_from_errno(host_errno, missing_directory);
}

uint8_t attributes_of(const struct stat& st, std::string_view name) {
    uint8_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
    if (is_hidden_name(name)) attributes |= kAttrHidden;
    return attributes;
}

bool copy_file(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        set_path_error(errno, from);
        return false;
    }
    struct stat st;
    int status_error = fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (status_error) {
        set_doserrno_from_errno(status_error);
        close(in);
        return false;
    }
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        set_path_error(errno, to);
        close(in);
        return false;
    }
    forget_parent_directory(to);
    int err = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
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
    if (!err && fsync(out) != 0) err = errno;
    if (!err && futimens(out, times) != 0) err = errno;
    if (close(out) != 0 && !err) err = errno;
    close(in);
    if (err) {
        unlink(to.c_str());
        set_doserrno_from_errno(err);
        return false;
    }
    return true;
}

std::string temp_name(const std::string& host_dir) {
    static unsigned counter = 0;
    return join(host_dir,
                ".kvr" + std::to_string(getpid()) + "." + std::to_string(counter++) + ".tmp");
}

}  // namespace dos::hostfs
