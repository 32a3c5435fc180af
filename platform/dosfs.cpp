// DOS paths over a case-sensitive host disk: drive map, separators, case-insensitive
// lookup of each component, and the file-system operations the program needs.
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/asciicase.h"
#include "platform/breaks.h"
#include "platform/doserr.h"
#include "platform/faults.h"
#include "platform/hostfs.h"

namespace dos {

namespace {

// Attempts at a free temporary name for a new work directory.
constexpr int kStagingAttempts = 100;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool has_ascii_letter(std::string_view s) {
    for (char c : s) {
        if (is_ascii_letter(c)) return true;
    }
    return false;
}

bool has_drive(std::string_view dos_path) {
    return dos_path.size() >= 2 && dos_path[1] == ':' && is_ascii_letter(dos_path[0]);
}

// The environment variable that maps a drive letter.
std::string variable_of(char letter) {
    std::string name = "KAVRIN_DRIVE_";
    name += upper_ascii(letter);
    return name;
}

std::string drive_mapping(char letter) {
    return get_env(variable_of(letter).c_str());
}

AmbiguityReport g_ambiguity_report = nullptr;

// Warns once per directory and name when several entries match a name ignoring case.
void warn_ambiguous(const std::string& dir, std::string_view name, const std::string& chosen) {
    static std::set<std::string> warned;
    std::string key = dir;
    key += '\0';
    key += lower_copy(name);
    if (!warned.insert(key).second) return;
    if (g_ambiguity_report != nullptr) {
        g_ambiguity_report(dir, name, chosen);
        return;
    }
    std::string given(name);
    std::fprintf(stderr, "kavrin: several names in \"%s\" match \"%s\"; using \"%s\"\n",
                 dir.c_str(), given.c_str(), chosen.c_str());
}

// The path under construction: a root that ".." never leaves, and the components
// below it, each remembering whether it was found on disk.
class HostPathBuilder {
  public:
    explicit HostPathBuilder(std::string root) : path_(std::move(root)) {}

    void add_verbatim(std::string_view component) { push(component, true); }

    // A host name: taken as written, as the host's own calls take it. "." stays, ".."
    // climbs as in a DOS path.
    void add_exact(std::string_view component) {
        if (component.empty() || component == ".") return;
        if (component == "..") {
            climb();
            return;
        }
        push(component, true);
    }

    void add(std::string_view component) {
        if (component.empty() || component == ".") return;
        if (component == "..") {
            climb();
            return;
        }
        if (!marks_.empty() && !marks_.back().found) {
            push(component, false);
            return;
        }
        std::string candidate = hostfs::join(path_, component);
        struct stat st;
        if (lstat(candidate.c_str(), &st) == 0) {
            push(component, true);
            return;
        }
        if (errno != ENOENT) {
            push(component, false);
            return;
        }
        add_missing(component);
    }

    // A component not on disk as written: the entry of its directory that matches it
    // ignoring case stands for it (the first in byte order where several do).
    // True when such an entry was found.
    bool add_missing(std::string_view component) {
        if (!has_ascii_letter(component)) {
            push(component, false);
            return false;
        }
        std::string found;
        // A directory that cannot be listed holds no other spelling the walk could use.
        const int matches = hostfs::match_ignoring_case(path_, component, found).value_or(0);
        if (matches <= 0) {
            push(component, false);
            return false;
        }
        if (matches > 1) warn_ambiguous(path_, component, found);
        push(found, true);
        return true;
    }

    const std::string& path() const { return path_; }

  private:
    struct Mark {
        size_t length;  // of path_ before the component was added
        bool found;
    };

    void climb() {
        if (marks_.empty()) return;
        path_.resize(marks_.back().length);
        marks_.pop_back();
    }

    void push(std::string_view component, bool found) {
        marks_.push_back({path_.size(), found});
        if (path_.empty() || path_.back() != '/') path_ += '/';
        path_ += component;
    }

    std::string path_;
    std::vector<Mark> marks_;
};

template <typename Fn>
void for_each_component(std::string_view path, Fn fn) {
    size_t i = 0;
    while (i < path.size()) {
        size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        if (j > i) fn(path.substr(i, j - i));
        i = j + 1;
    }
}

// The root of a drive mapping: an absolute host directory without trailing slashes.
std::string drive_root(std::string mapped) {
    while (mapped.size() > 1 && mapped.back() == '/') mapped.pop_back();
    if (mapped.front() != '/') mapped = hostfs::join(current_directory(), mapped);
    return mapped;
}

// The error of a failed call naming two paths: a missing source is reported against
// the source, anything else against the target.
Status two_path_error(int err, const std::string& from, const std::string& to) {
    struct stat st;
    if (err == ENOENT && lstat(from.c_str(), &st) != 0) return hostfs::path_error(err, from);
    return hostfs::path_error(err, to);
}

}  // namespace

namespace {

enum class Resolved { without_status, with_status, missing };

// The host path of a DOS path; with_status when `seen` holds the status of the entry
// itself (taken without following a link) as found on the way, missing when the
// entry was found not to be in its directory (which is there) under any case.
Result<Resolved> resolve(std::string_view dos_path, std::string& host_path, struct stat& seen) {
    if (dos_path.find('\0') != std::string_view::npos) {
        return DosError::path_not_found;  // no host name can hold it
    }
    if (dos_path.empty()) {
        host_path.clear();
        return Resolved::without_status;
    }
    std::string_view rest = dos_path;
    std::string_view host_names;  // taken as written
    std::string root = "/";
    std::string cwd;
    if (has_drive(dos_path)) {
        std::string mapped = drive_mapping(dos_path[0]);
        if (mapped.empty()) {
            if (upper_ascii(dos_path[0]) != 'C') return DosError::invalid_drive;
            mapped = "/";
        }
        root = drive_root(std::move(mapped));
        rest = dos_path.substr(2);
    } else {
        // A host path: up to its first backslash, the names the host has; the DOS
        // names the program joins on with a backslash follow. A bare name is a DOS
        // name in the current directory.
        if (!is_separator(dos_path[0])) cwd = current_directory();
        const bool bare = dos_path.find_first_of("\\/") == std::string_view::npos;
        const size_t dos_names = bare ? 0 : dos_path.find('\\');
        host_names = dos_path.substr(0, dos_names);
        rest =
            dos_names == std::string_view::npos ? std::string_view() : dos_path.substr(dos_names);
    }
    HostPathBuilder builder(root);
    // The current directory is taken as the host has it; ".." may climb out of it.
    for_each_component(cwd, [&](std::string_view c) { builder.add_verbatim(c); });
    for_each_component(host_names, [&](std::string_view c) { builder.add_exact(c); });
    std::vector<std::string_view> components;
    bool climbs = false;
    for_each_component(rest, [&](std::string_view c) {
        if (c == ".") return;
        climbs |= c == "..";
        components.push_back(c);
    });
    // Mostly every component is on disk as written: one look at the whole path (or,
    // for a name still to be made, at its directory) stands for a look at each
    // component. ".." is left to the walk, which keeps it from leaving the root.
    if (!climbs && !components.empty()) {
        HostPathBuilder whole = builder;
        for (std::string_view c : components) whole.add_verbatim(c);
        if (lstat(whole.path().c_str(), &seen) == 0) {
            host_path = whole.path();
            return Resolved::with_status;
        }
        if (errno == ENOENT) {
            HostPathBuilder parent = builder;
            for (size_t i = 0; i + 1 < components.size(); ++i) parent.add_verbatim(components[i]);
            struct stat dir;
            if (components.size() == 1 || lstat(parent.path().c_str(), &dir) == 0) {
                const bool found = parent.add_missing(components.back());
                host_path = parent.path();
                return found ? Resolved::without_status : Resolved::missing;
            }
        }
    }
    for (std::string_view c : components) builder.add(c);
    host_path = builder.path();
    return Resolved::without_status;
}

// The host path of a DOS path (to_host_path without noting the error).
Status host_path_of(std::string_view dos_path, std::string& host_path) {
    struct stat seen;
    return resolve(dos_path, host_path, seen).status();
}

// The host paths of two DOS paths; the error of the first that has none.
Status host_paths_of(std::string_view a, std::string& host_a, std::string_view b,
                     std::string& host_b) {
    Status named = host_path_of(a, host_a);
    if (named) named = host_path_of(b, host_b);
    return named;
}

}  // namespace

Status to_host_path(std::string_view dos_path, std::string& host_path) {
    return host_path_of(dos_path, host_path);
}

char report_drive_letter(std::string_view dos_path) {
    if (has_drive(dos_path) && !drive_mapping(dos_path[0]).empty()) return upper_ascii(dos_path[0]);
    return 'C';
}

void set_ambiguity_report(AmbiguityReport report) {
    g_ambiguity_report = report;
}

std::string drive_variable(std::string_view dos_path) {
    return has_drive(dos_path) ? variable_of(dos_path[0]) : std::string();
}

std::string get_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool has_env(const char* name) {
    return std::getenv(name) != nullptr;
}

std::string program_path() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        if (size_t(n) < buffer.size()) {
            buffer.resize(size_t(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string current_directory() {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        return {};
    }
    std::string result = cwd;
    std::free(cwd);
    return result;
}

namespace {

// The host path of a DOS path and the status of the entry itself (a link is not
// followed).
Status entry_status(std::string_view dos_path, std::string& host, struct stat& st) {
    const Result<Resolved> resolved = resolve(dos_path, host, st);
    if (!resolved) return resolved.status();
    if (*resolved == Resolved::with_status) return {};
    // Its directory is there: "file not found".
    if (*resolved == Resolved::missing) return error_from_errno(ENOENT);
    if (lstat(host.c_str(), &st) != 0) return hostfs::path_error(errno, host);
    return {};
}

}  // namespace

Status file_status(std::string_view dos_path, FileStatus& status, bool no_follow) {
    std::string host;
    struct stat st;
    if (const Status found = entry_status(dos_path, host, st); !found) return found;
    status = FileStatus{};
    status.is_symlink = S_ISLNK(st.st_mode);
    if (status.is_symlink && !no_follow && stat(host.c_str(), &st) != 0)
        return hostfs::path_error(errno, host);
    status.is_directory = S_ISDIR(st.st_mode);
    status.is_regular = S_ISREG(st.st_mode);
    status.size = uint64_t(st.st_size);
    status.mtime = int64_t(st.st_mtim.tv_sec);
    status.attributes = hostfs::attributes_of(st, hostfs::base_name(host));
    return {};
}

bool path_exists(std::string_view dos_path) {
    FileStatus status;
    return file_status(dos_path, status).ok();
}

bool is_directory(std::string_view dos_path) {
    FileStatus status;
    return file_status(dos_path, status) && status.is_directory;
}

Status free_space(std::string_view dos_dir, uint64_t& bytes) {
    std::string host;
    if (const Status named = to_host_path(dos_dir, host); !named) return named;
    if (host.empty()) host = ".";
    for (;;) {
        struct statvfs vfs;
        if (statvfs(host.c_str(), &vfs) == 0) {
            bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
            return {};
        }
        int err = errno;
        // A directory that does not exist yet: ask the one it would be made in.
        std::string parent = hostfs::parent_of(host);
        if ((err != ENOENT && err != ENOTDIR) || parent == host) return error_from_errno(err);
        host = parent;
    }
}

namespace {

// Adds or removes the entry at a DOS path with a host call on its host path (left in
// `host`): the error when the path has no host form or the call fails; otherwise the
// cached listing of the directory that holds the entry is forgotten. A call that
// `removes` the entry is one a test's remove rule fails.
template <typename Call>
Status change_entry(std::string_view dos_path, std::string& host, Call call, bool removes = false) {
    if (const Status named = host_path_of(dos_path, host); !named) return named;
    if ((removes && faults::fail(faults::Op::remove, host)) || call(host.c_str()) != 0)
        return hostfs::path_error(errno, host);
    hostfs::forget_parent_directory(host);
    return {};
}

}  // namespace

Status make_directory(std::string_view dos_path) {
    std::string host;
    return change_entry(dos_path, host, [](const char* path) { return mkdir(path, 0777); });
}

Status remove_directory(std::string_view dos_path) {
    std::string host;
    if (const Status removed = change_entry(dos_path, host, rmdir, true); !removed) return removed;
    hostfs::forget_directory(host);
    return {};
}

namespace {

// Whether an existing entry may be deleted or replaced: not a symbolic link (left
// alone, link_refused()), and not a file without the owner's write permission (read-
// only for every user, 5 as DOS gives). A missing entry passes.
Status may_change(const std::string& host) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return kLinkRefused;
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return error_from_errno(EACCES);
    return {};
}

}  // namespace

Status make_work_directory(std::string_view dos_path) {
    std::string host;
    if (const Status named = to_host_path(dos_path, host); !named) return named;
    const std::string parent = hostfs::parent_of(host);
    // Made and marked under a temporary name, then renamed into place: the directory
    // never exists without its owner mark.
    std::string staging;
    int err = EEXIST;
    for (int attempt = 0; attempt < kStagingAttempts && err == EEXIST; ++attempt) {
        staging = hostfs::temp_name(parent);
        err = mkdir(staging.c_str(), 0777) == 0 ? 0 : errno;
    }
    if (err != 0) return hostfs::path_error(err, staging);
    const std::string mark = hostfs::join(staging, hostfs::owner_mark_name());
    int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || close(fd) != 0) err = errno;
    if (err == 0 && hostfs::rename_no_replace(staging, host) != 0) err = errno;
    if (err != 0) {
        unlink(mark.c_str());
        rmdir(staging.c_str());
        return hostfs::path_error(err, host);
    }
    hostfs::forget_parent_directory(host);
    return {};
}

Status remove_file(std::string_view dos_path) {
    std::string host;
    Status removed = host_path_of(dos_path, host);
    if (removed) removed = may_change(host);
    if (removed) removed = change_entry(dos_path, host, unlink, true);
    return removed;
}

Status empty_directory(std::string_view dos_dir, bool recurse, RemoveReport report, void* context) {
    check_break();
    std::string host;
    if (const Status named = to_host_path(dos_dir, host); !named) return named;
    int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return hostfs::path_error(errno, host);
    const Status emptied =
        hostfs::empty_directory_at(fd, std::string(dos_dir), recurse, report, context);
    close(fd);
    hostfs::forget_directory(host);
    return emptied;
}

bool same_file(std::string_view a, std::string_view b) {
    std::string host_a, host_b;
    struct stat sa, sb;
    if (!to_host_path(a, host_a) || !to_host_path(b, host_b)) return false;
    if (stat(host_a.c_str(), &sa) != 0 || stat(host_b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string temp_name_beside(std::string_view dos_path) {
    std::string host;
    if (!to_host_path(dos_path, host)) return {};
    return hostfs::temp_name(hostfs::parent_of(host));
}

Status rename_path(std::string_view from, std::string_view to, bool replace) {
    std::string host_from, host_to;
    if (const Status named = host_paths_of(from, host_from, to, host_to); !named) return named;
    struct stat st;
    if (lstat(host_from.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return kLinkRefused;
    if (const Status may = may_change(host_to); !may) return may;
    int result = faults::fail(faults::Op::rename, host_to) ? -1
                 : replace ? rename(host_from.c_str(), host_to.c_str())
                           : hostfs::rename_no_replace(host_from, host_to);
    if (result != 0) return two_path_error(errno, host_from, host_to);
    hostfs::forget_parent_directory(host_from);
    hostfs::forget_parent_directory(host_to);
    hostfs::forget_directory(host_from);
    return {};
}

Status link_path(std::string_view from, std::string_view to) {
    std::string host_from, host_to;
    if (const Status named = host_paths_of(from, host_from, to, host_to); !named) return named;
    if (faults::fail(faults::Op::link, host_to) || link(host_from.c_str(), host_to.c_str()) != 0)
        return two_path_error(errno, host_from, host_to);
    hostfs::forget_parent_directory(host_to);
    return {};
}

Status set_file_time(std::string_view dos_path, int64_t mtime) {
    std::string host;
    if (const Status named = to_host_path(dos_path, host); !named) return named;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(mtime), 0}};
    if (utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) return hostfs::path_error(errno, host);
    return {};
}

Status get_attributes(std::string_view dos_path, uint8_t& attributes) {
    FileStatus status;
    if (const Status found = file_status(dos_path, status); !found) return found;
    attributes = status.attributes;
    return {};
}

Status clear_attributes(std::string_view dos_path) {
    std::string host;
    struct stat st;
    if (const Status found = entry_status(dos_path, host, st); !found) return found;
    // A symbolic link has no attributes of its own, and what it points to is not ours.
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return {};
    if (chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        return hostfs::path_error(errno, host);
    return {};
}

namespace {

// Gives a file (never a link: it is refused) the mode `change` makes of its present one.
template <typename Change>
Status change_mode(std::string_view dos_path, Change change) {
    std::string host;
    struct stat st;
    if (const Status found = entry_status(dos_path, host, st); !found) return found;
    if (S_ISLNK(st.st_mode)) return kLinkRefused;
    if (chmod(host.c_str(), change(st.st_mode & 07777)) != 0)
        return hostfs::path_error(errno, host);
    return {};
}

}  // namespace

Status set_read_only(std::string_view dos_path) {
    return change_mode(dos_path,
                       [](mode_t mode) { return mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH); });
}

Status set_executable(std::string_view dos_path) {
    // Whoever may read the file may run it.
    return change_mode(dos_path, [](mode_t mode) {
        if (mode & S_IRUSR) mode |= S_IXUSR;
        if (mode & S_IRGRP) mode |= S_IXGRP;
        if (mode & S_IROTH) mode |= S_IXOTH;
        return mode;
    });
}

Status copy_file(std::string_view from, std::string_view to) {
    check_break();
    std::string host_from, host_to;
    Status copied = host_paths_of(from, host_from, to, host_to);
    if (copied) copied = hostfs::copy_file(host_from, host_to);
    return copied;
}

void remove_leftovers_beside(std::string_view dos_path) {
    std::string host;
    if (host_path_of(dos_path, host)) hostfs::remove_dead_leftovers(hostfs::parent_of(host));
}

void remove_unlocked_files(std::string_view dos_dir, NameTest matches) {
    std::string host;
    if (host_path_of(dos_dir, host)) hostfs::remove_unlocked_files(host, matches);
}

void forget_directory_cache() {
    hostfs::forget_directory("/");
}

}  // namespace dos
