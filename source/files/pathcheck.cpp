// Paths the configuration names, checked and reported.
#include "files/pathcheck.h"

#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {

// Fills the path_error text with the setting's label, the path as shown, the error number and its
// text, then hands that to with_host_path together with the path.
std::string path_error_text(std::string_view label, std::string_view path, int number,
                            const char* text) {
    return with_host_path(format_text(TXT(path_error), std::string(label).c_str(),
                                      shown_path(path).c_str(), number, text),
                          path);
}

namespace {

// Reports a path the configuration names under its setting, with the failure's
// number and text.
void report_path_error(std::string_view label, std::string_view path, const dos::Status& failure) {
    // The number and text reported come from error_report of the failure's error, not from the
    // Status itself.
    const dos::ErrorReport err = dos::error_report(failure.error());
    logtext(LogLevel::main, path_error_text(label, path, err.number, err.text));
}

}  // namespace

PathCheck report_missing_path(std::string_view path, std::string_view label) {
    // An empty path is an unset setting: it counts as ok and is not looked up.
    if (path.empty()) return PathCheck::ok;
    dos::FileStatus status;
    const dos::Status found = dos::file_status(path, status);
    if (found) return PathCheck::ok;
    // With no label the path is only tested, with no report or tone. The lowered copy is made for
    // the report alone; `path` stays as given.
    if (!label.empty()) {
        std::string lowered(path);
        lower_dos_names(lowered);
        report_path_error(label, lowered, found);
        dos::tone(2000, 50);
    }
    return PathCheck::missing;
}

namespace {

// The directory a path's file lies in: "c:\bbs\" is tested as "c:\bbs"; "c:\" and a
// root stay as they are.
std::string directory_of(std::string_view path) {
    std::string dir = dir_of_path(path);
    // Drops one trailing separator unless a drive colon comes before it. "c:\bbs\" becomes
    // "c:\bbs", while "c:\" and a lone "\" stay as they are.
    if (dir.size() > 1 && is_separator(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
    return dir;
}

}  // namespace

// Gives an ok status only when the path's directory exists and is a directory.
dos::Status directory_failure(std::string_view path) {
    dos::FileStatus status;
    const dos::Status found = dos::file_status(directory_of(path), status);
    if (!found) return found;
    // A file where the directory should be: its path is not found.
    return status.is_directory ? dos::Status{} : dos::Status{dos::DosError::path_not_found};
}

PathCheck check_dir(std::string_view path, std::string_view label) {
    if (path.empty()) return PathCheck::ok;
    const dos::Status found = directory_failure(path);
    if (found) return PathCheck::ok;
    // The directory is reported rather than the full path, since the directory is what was
    // missing.
    report_path_error(label, directory_of(path), found);
    return PathCheck::missing;
}

void place_in_home(std::string& path, const std::string& home_dir) {
    // Home_dir is joined as it stands, with no separator added, so it is expected to end in one.
    if (is_bare_name(path)) path = home_dir + path;
    lower_dos_names(path);
}

PathCheck resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir) {
    place_in_home(path, home_dir);
    return check_dir(path, label);
}

PathCheck resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                            const std::string& home_dir) {
    // A bare name that exists as given is taken unchanged, not lowered and not placed in the home.
    // Otherwise the name goes in the home, lowered, and that path is checked.
    if (is_bare_name(name)) {
        if (dos::path_exists(name)) {
            result = std::string(name);
            return PathCheck::ok;
        }
        result = home_dir + std::string(name);
        lower_dos_names(result);
    } else {
        result = std::string(name);
    }
    return report_missing_path(result, label);
}

}  // namespace kavrin
