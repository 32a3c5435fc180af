// DOS paths in the program's own terms.
#include "dospath.h"

#include "messages.h"
#include "output.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "textcase.h"

namespace kavrin {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The whole path is lower-cased, not only the part added; an empty path becomes "\".
void add_backslash(std::string& path) {
    if (path.empty() || !is_separator(path.back())) path += '\\';
    to_lower_ascii(path);
}

// "c:\bbs\file.txt" gives "c:\bbs\"; "c:file" has no separator (a colon does not count) and gives
// "\".
std::string dir_of_path(std::string_view path) {
    size_t last = path.find_last_of("\\/");
    if (last == std::string_view::npos) return "\\";
    std::string dir(path.substr(0, last + 1));
    to_lower_ascii(dir);
    return dir;
}

void strip_trailing_backslashes(std::string& path) {
    while (!path.empty() && is_separator(path.back())) path.pop_back();
}

bool is_bare_name(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/") == std::string_view::npos;
}

// For "c:\my.dir\readme" the name starts after the backslash at 9, so the dot at 5 is ignored and
// the result is "c:\my.dir\readme.ans".
std::string with_extension(std::string_view path, std::string_view extension) {
    const size_t name_start = path.find_last_of("\\/:") + 1;  // npos + 1 is 0
    const size_t dot = path.rfind('.');
    const size_t stem_end = dot != std::string_view::npos && dot >= name_start ? dot : path.size();
    std::string result(path.substr(0, stem_end));
    result += '.';
    result += extension;
    return result;
}

// The report carries the DOS error number and text current after the failed check, and a tone
// follows it.
PathCheck report_missing_path(std::string_view path, std::string_view label) {
    if (path.empty() || dos::path_exists(path)) return PathCheck::ok;
    if (!label.empty()) {
        dos::ErrorReport err = dos::error_report(dos::doserrno);
        logprintf(LogLevel::main, TXT(path_error), std::string(label).c_str(),
                  lowname(path).c_str(), err.number, err.text);
        dos::tone(2000, 50);
    }
    return PathCheck::missing;
}

// Only the directory part is tested, so a bare name is checked as "\".
PathCheck check_dir(std::string_view path, std::string_view label) {
    if (path.empty()) return PathCheck::ok;
    std::string dir = dir_of_path(path);
    // "c:\bbs\" is tested as "c:\bbs"; "c:\" and a root stay as they are.
    if (dir.size() > 1 && is_separator(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
    if (dos::is_directory(dir)) return PathCheck::ok;
    // A failed test that left no error still gets a number and text in the report.
    if (dos::last_error_is(dos::DosError::none)) dos::set_doserrno(dos::DosError::path_not_found);
    dos::ErrorReport err = dos::error_report(dos::doserrno);
    logprintf(LogLevel::main, TXT(path_error), std::string(label).c_str(), dir.c_str(), err.number,
              err.text);
    return PathCheck::missing;
}

// The home directory is joined without adding a separator, so it has to end in one.
PathCheck resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir) {
    if (is_bare_name(path)) path = home_dir + path;
    to_lower_ascii(path);
    return check_dir(path, label);
}

// A name found in the current directory and a path holding a separator keep their case; only a
// name joined to the home directory is lower-cased.
PathCheck resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                            const std::string& home_dir) {
    if (is_bare_name(name)) {
        if (dos::path_exists(name)) {
            result = std::string(name);
            return PathCheck::ok;
        }
        result = home_dir + std::string(name);
        to_lower_ascii(result);
    } else {
        result = std::string(name);
    }
    return report_missing_path(result, label);
}

bool is_name_char(unsigned char c) {
    return dos::is_name_char(c);
}

bool mark_readable_in_first_column(char mark) {
    return mark != '-' && !is_name_char(static_cast<unsigned char>(mark));
}

// "" and "TEXT" are refused: the first is empty, the second has four characters.
bool is_name_extension(std::string_view text) {
    constexpr size_t kExtensionLen = 3;
    if (text.empty() || text.size() > kExtensionLen) return false;
    for (char c : text) {
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace kavrin
