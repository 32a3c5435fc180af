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

PathCheck check_dir(std::string_view path, std::string_view label) {
    if (path.empty()) return PathCheck::ok;
    std::string dir = dir_of_path(path);
    // "c:\bbs\" is tested as "c:\bbs"; "c:\" and a root stay as they are.
    if (dir.size() > 1 && is_separator(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
    dos::FileStatus status;
    const dos::Status found = dos::file_status(dir, status);
    if (found && status.is_directory) return PathCheck::ok;
    // A file where the directory should be: its path is not found.
    dos::ErrorReport err = dos::error_report(found ? dos::DosError::path_not_found : found.error());
    logprintf(LogLevel::main, TXT(path_error), std::string(label).c_str(), shown_path(dir).c_str(),
              err.number, err.text);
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
