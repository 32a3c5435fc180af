// DOS paths in the program's own terms.
#include "text/dospath.h"

#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "text/textcase.h"

namespace kavrin {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

namespace {

// A letter and a colon at the front, as in "c:" or "C:\bbs"; a text shorter than two characters
// has no drive letter.
bool has_drive_letter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && lower_ascii(path[0]) >= 'a' &&
           lower_ascii(path[0]) <= 'z';
}

// A path of the host: no drive letter, and not a bare name.
bool is_host_path(std::string_view path) {
    // For example "/home/bbs" and "files\new" are host paths, while "c:\bbs" and "readme" are not.
    return !has_drive_letter(path) && path.find_first_of("\\/") != std::string_view::npos;
}

}  // namespace

void add_backslash(std::string& path) {
    // A host directory given with a trailing "/" ends in a backslash as well: the names
    // joined onto it are DOS names.
    if (!path.empty() && path.back() == '/') {
        path.back() = '\\';
    } else if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    lower_dos_names(path);
}

std::string dir_of_path(std::string_view path) {
    size_t last = path.find_last_of("\\/");
    // The directory of a bare name is the root "\"; "c:\bbs\file.txt" gives "c:\bbs\".
    if (last == std::string_view::npos) return "\\";
    std::string dir(path.substr(0, last));
    dir += '\\';
    lower_dos_names(dir);
    return dir;
}

std::string_view name_of_path(std::string_view path) {
    return path.substr(path.find_last_of("\\/") + 1);  // npos + 1: from the start
}

void lower_dos_names(std::string& path) {
    // In a host path, lower-casing starts at its first backslash. With no backslash, find gives
    // npos and the loop does nothing. For example "/Home/BBS\Files" becomes "/Home/BBS\files".
    const size_t dos_names = is_host_path(path) ? path.find('\\') : 0;
    for (size_t i = dos_names; i < path.size(); ++i) path[i] = lower_ascii(path[i]);
}

std::string with_dos_last_name(std::string_view path) {
    std::string result(path);
    const size_t slash = result.rfind('/');
    // Only a host path that has no backslash yet has its last "/" turned, so "/var/bbs/area"
    // becomes "/var/bbs\area". A path that already holds a backslash is returned as it was given.
    if (is_host_path(result) && result.find('\\') == std::string::npos &&
        slash != std::string::npos)
        result[slash] = '\\';
    return result;
}

std::string shown_path(std::string_view path) {
    std::string host;
    // A DOS path, a bare name, and a host path that dos::to_host_path cannot map are all returned
    // unchanged.
    if (!is_host_path(path) || !dos::to_host_path(path, host)) return std::string(path);
    // A directory keeps its trailing separator.
    if (is_separator(path.back()) && (host.empty() || host.back() != '/')) host += '/';
    return host;
}

std::string shown_lowname(std::string_view path) {
    std::string lowered(path);
    // The DOS names are lowered before shown_path maps the path, so the mapping receives them in
    // lower case.
    lower_dos_names(lowered);
    return shown_path(lowered);
}

void strip_trailing_backslashes(std::string& path) {
    while (!path.empty() && is_separator(path.back())) path.pop_back();
}

bool is_bare_name(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos;
}

std::string with_extension(std::string_view path, std::string_view extension) {
    const size_t name_start = path.find_last_of("\\/:") + 1;  // npos + 1 is 0
    const size_t dot = path.rfind('.');
    // A dot before the last separator or colon belongs to a directory. So "c:\v1.2\readme" becomes
    // "c:\v1.2\readme.ans", and "c:\bbs\list.txt" becomes "c:\bbs\list.ans".
    const size_t stem_end = dot != std::string_view::npos && dot >= name_start ? dot : path.size();
    std::string result(path.substr(0, stem_end));
    result += '.';
    result += extension;
    return result;
}

bool is_name_char(unsigned char c) {
    return dos::is_name_char(c);
}

bool mark_readable_in_first_column(char mark) {
    return mark != '-' && !is_name_char(static_cast<unsigned char>(mark));
}

bool is_name_extension(std::string_view text) {
    constexpr size_t kExtensionLen = 3;
    // An empty text, or one longer than three characters, is never an extension.
    if (text.empty() || text.size() > kExtensionLen) return false;
    for (char c : text) {
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace kavrin
