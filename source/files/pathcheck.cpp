// Paths the configuration names, checked and reported.
#include "files/pathcheck.h"

#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "text/dospath.h"

namespace kavrin {

PathCheck report_missing_path(std::string_view path, std::string_view label) {
    if (path.empty()) return PathCheck::ok;
    dos::FileStatus status;
    const dos::Status found = dos::file_status(path, status);
    if (found) return PathCheck::ok;
    if (!label.empty()) {
        dos::ErrorReport err = dos::error_report(found.error());
        logprintf(LogLevel::main, TXT(path_error), std::string(label).c_str(),
                  shown_lowname(path).c_str(), err.number, err.text);
        dos::tone(2000, 50);
    }
    return PathCheck::missing;
}

namespace {

// The directory a path's file lies in: "c:\bbs\" is tested as "c:\bbs"; "c:\" and a
// root stay as they are.
std::string directory_of(std::string_view path) {
    std::string dir = dir_of_path(path);
    if (dir.size() > 1 && is_separator(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
    return dir;
}

}  // namespace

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
    dos::ErrorReport err = dos::error_report(found.error());
    logprintf(LogLevel::main, TXT(path_error), std::string(label).c_str(),
              shown_path(directory_of(path)).c_str(), err.number, err.text);
    return PathCheck::missing;
}

PathCheck resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir) {
    if (is_bare_name(path)) path = home_dir + path;
    lower_dos_names(path);
    return check_dir(path, label);
}

PathCheck resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                            const std::string& home_dir) {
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
