// find-first/find-next over host directories, with DOS attribute bytes.
#include "platform/dirscan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/asciicase.h"
#include "platform/breaks.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/hostfs.h"

namespace dos {

namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr size_t kTemplateLength = kBaseLength + kExtensionLength;

// The names registered hidden (in small letters), and the bytes they begin with, so
// that a name beginning with no such byte is passed at once.
struct HiddenNames {
    std::vector<std::string> names;
    std::array<uint64_t, 4> first_bytes{};  // a bit per byte value

    static constexpr unsigned kBitsPerWord = 64;
    void note_first(unsigned char c) {
        first_bytes[c / kBitsPerWord] |= uint64_t{1} << (c % kBitsPerWord);
    }
    bool may_begin(unsigned char c) const {
        return (first_bytes[c / kBitsPerWord] >> (c % kBitsPerWord)) & 1;
    }
};

HiddenNames& hidden_names() {
    static HiddenNames hidden;
    return hidden;
}

// Splits a name of DOS shape (at most one dot, base 1-8, extension 0-3 bytes).
bool split_83(std::string_view name, std::string_view& base, std::string_view& extension) {
    size_t dot = name.find('.');
    base = name.substr(0, dot);
    extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    return !base.empty() && base.size() <= kBaseLength && extension.size() <= kExtensionLength &&
           extension.find('.') == std::string_view::npos;
}

// A DOS search name as the 11 characters of a directory entry: each part padded with
// blanks, a "*" filling the rest of its part with "?", characters past a part's length
// ignored.
std::string search_template(std::string_view pattern) {
    std::string out(kTemplateLength, ' ');
    auto fill = [&](std::string_view part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = part[i];
        }
    };
    size_t dot = pattern.find('.');
    fill(pattern.substr(0, dot), 0, kBaseLength);
    if (dot != std::string_view::npos) fill(pattern.substr(dot + 1), kBaseLength, kExtensionLength);
    return out;
}

class NameMatcher {
  public:
    explicit NameMatcher(std::string_view pattern)
        : all_(pattern == "*.*" || pattern == "*"), template_(search_template(pattern)) {}

    bool matches(std::string_view name) const {
        if (all_) return true;
        std::string_view base, extension;
        if (!split_83(name, base, extension)) return false;
        for (size_t i = 0; i < kTemplateLength; ++i) {
            char wanted = template_[i];
            if (wanted == '?') continue;
            char have = ' ';
            if (i < kBaseLength) {
                if (i < base.size()) have = base[i];
            } else if (i - kBaseLength < extension.size()) {
                have = extension[i - kBaseLength];
            }
            if (upper_ascii(wanted) != upper_ascii(have)) return false;
        }
        return true;
    }

  private:
    bool all_;
    std::string template_;
};

uint32_t clamp_size(off_t size) {
    if (size < 0) return 0;
    return uint64_t(size) > kLargestFileSize ? kLargestFileSize : uint32_t(size);
}

int32_t clamp_time(time_t t) {
    if (t > kLargestFileTime) return kLargestFileTime;
    if (t < INT32_MIN) return INT32_MIN;
    return int32_t(t);
}

// One entry from the host, taken without following it; a link to a regular file shows
// that file's size, time and permission, a link to anything else stays a plain entry.
// `dir_fd` is the listed directory held open (the status is taken relative to it, one
// lookup instead of a walk of the whole path), or -1 to use the path.
bool make_entry(int dir_fd, const std::string& host_dir, const std::string& name, DirEntry& entry) {
    std::string path;
    if (dir_fd < 0) path = hostfs::join(host_dir, name);
    const int at = dir_fd < 0 ? AT_FDCWD : dir_fd;
    const char* where = dir_fd < 0 ? path.c_str() : name.c_str();
    struct stat st;
    if (fstatat(at, where, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;  // gone since the listing
    bool regular = S_ISREG(st.st_mode);
    entry.is_symlink = S_ISLNK(st.st_mode);
    if (entry.is_symlink) {
        struct stat target;
        if (fstatat(at, where, &target, 0) == 0 && S_ISREG(target.st_mode)) {
            st = target;
            regular = true;
        }
    }
    entry.name = name;
    entry.attributes = hostfs::attributes_of(st, name);
    entry.size = clamp_size(st.st_size);
    entry.mtime = clamp_time(st.st_mtim.tv_sec);
    entry.dos_name = regular && !(entry.attributes & kAttrHidden) && is_dos_83_name(name);
    return true;
}

// The listed directory held open while its entries are looked at.
class OpenDirectory {
  public:
    explicit OpenDirectory(const std::string& host_dir)
        : fd_(::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenDirectory() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

bool is_hidden_name(std::string_view name) {
    if (!name.empty() && name[0] == '.') return true;
    // A few names at most (kept in small letters): each is compared, no folded copy
    // of the name is made, and most differ in length or first letter.
    const HiddenNames& hidden_list = hidden_names();
    if (!name.empty() && !hidden_list.may_begin(static_cast<unsigned char>(lower_ascii(name[0]))))
        return false;
    for (const std::string& hidden : hidden_list.names) {
        if (hidden.size() != name.size()) continue;
        if (!name.empty() && hidden[0] != lower_ascii(name[0])) continue;
        if (equal_ignore_case(name, hidden)) return true;
    }
    return false;
}

void add_hidden_name(std::string_view lower_case_name) {
    HiddenNames& hidden = hidden_names();
    std::string name = lower_copy(lower_case_name);
    if (std::find(hidden.names.begin(), hidden.names.end(), name) != hidden.names.end()) return;
    if (!name.empty()) hidden.note_first(static_cast<unsigned char>(name[0]));
    hidden.names.push_back(std::move(name));
}

namespace {

// The bytes a DOS file name may hold besides the dot: letters, digits, the marks
// below and the CP437 letters with umlaut and sharp s.
constexpr std::array<bool, 256> name_char_table() {
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[size_t(c)] = table[size_t(c - 'A' + 'a')] = true;
    for (int c = '0'; c <= '9'; ++c) table[size_t(c)] = true;
    for (unsigned char c :
         {'_', '^', '$', '~', '!', '#', '%', '&', '-', '{', '}', '(', ')', '@', '\''}) {
        table[c] = true;
    }
    for (unsigned char c : {0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1}) table[c] = true;
    return table;
}

constexpr std::array<bool, 256> kNameChars = name_char_table();

}  // namespace

bool is_name_char(unsigned char c) {
    return kNameChars[c];
}

// One pass over the name: a base of 1-8 name characters, then at most one dot and an
// extension of 0-3 (the shape split_83 takes apart).
bool is_dos_83_name(std::string_view name) {
    if (name.size() > kBaseLength + 1 + kExtensionLength) return false;
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '.') {
            if (dot != std::string_view::npos) return false;
            dot = i;
        } else if (!is_name_char(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    const size_t base = dot == std::string_view::npos ? name.size() : dot;
    const size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    return base > 0 && base <= kBaseLength && extension <= kExtensionLength;
}

Status DirScan::first(std::string_view dos_pattern, uint8_t attribute_mask) {
    check_break();
    entries_.clear();
    pos_ = 0;
    size_t cut = dos_pattern.find_last_of("\\/");
    if (cut == std::string_view::npos && dos_pattern.size() >= 2 && dos_pattern[1] == ':') cut = 1;
    std::string_view dir_part =
        cut == std::string_view::npos ? std::string_view{} : dos_pattern.substr(0, cut + 1);
    std::string_view name_part =
        cut == std::string_view::npos ? dos_pattern : dos_pattern.substr(cut + 1);

    std::string host_dir;
    if (dir_part.empty()) {
        host_dir = current_directory();
    } else if (const Status named = to_host_path(dir_part, host_dir); !named) {
        return named;
    }
    const hostfs::Names names = hostfs::directory_names(host_dir);
    if (!names) return names.status();
    NameMatcher matcher(name_part);
    const OpenDirectory dir(host_dir);
    for (const std::string& name : **names) {
        if (name_part.empty() || !matcher.matches(name)) continue;
        DirEntry entry;
        if (!make_entry(dir.fd(), host_dir, name, entry)) continue;
        if ((entry.attributes & kAttrDirectory) && !(attribute_mask & kAttrDirectory)) continue;
        if ((entry.attributes & kAttrHidden) && !(attribute_mask & kAttrHidden)) continue;
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty()) {
        return DosError::file_not_found;
    }
    return {};
}

Status DirScan::next() {
    if (pos_ + 1 >= entries_.size()) {
        return DosError::no_more_files;
    }
    ++pos_;
    return {};
}

Status list_directory(std::string_view dos_dir, std::vector<DirEntry>& entries, ListOrder order) {
    check_break();
    entries.clear();
    std::string host_dir;
    if (const Status named = to_host_path(dos_dir, host_dir); !named) return named;
    if (host_dir.empty()) host_dir = current_directory();
    const std::vector<uint32_t>* by_folded = nullptr;
    const hostfs::Names listed = order == ListOrder::ignoring_case
                                     ? hostfs::directory_names_ignoring_case(host_dir, by_folded)
                                 : order == ListOrder::bytes
                                     ? hostfs::directory_names(host_dir)
                                     : hostfs::directory_names_as_listed(host_dir);
    if (!listed) return listed.status();
    const std::vector<std::string>& names = **listed;
    const OpenDirectory dir(host_dir);
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[by_folded != nullptr ? (*by_folded)[i] : i];
        // Filled in its place; taken back if the file is gone.
        if (!make_entry(dir.fd(), host_dir, name, entries.emplace_back())) entries.pop_back();
    }
    return {};
}

Status read_directory_names(std::string_view dos_dir, std::vector<std::string>& names) {
    names.clear();
    std::string host;
    if (const Status named = to_host_path(dos_dir, host); !named) return named;
    DIR* d = ::opendir(host.empty() ? "." : host.c_str());
    if (!d) return error_from_errno(errno);
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    return {};
}

}  // namespace dos
