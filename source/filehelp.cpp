// File names, paths, the work directory, moves and locked files.
#include "filehelp.h"

#include <vector>

#include "messages.h"
#include "output.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "runend.h"
#include "textcase.h"
#include "textformat.h"

namespace kavrin {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

void add_backslash(std::string& path) {
    if (path.empty() || !is_separator(path.back())) path += '\\';
    to_lower_ascii(path);
}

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

int report_missing_path(std::string_view path, std::string_view label) {
    if (path.empty() || dos::path_exists(path)) return 0;
    if (!label.empty()) {
        dos::ErrorReport err = dos::error_report(dos::doserrno);
        logprintf(kLevelMain, TXT(path_error), std::string(label).c_str(), lowname(path).c_str(),
                  err.number, err.text);
        dos::tone(2000, 50);
    }
    return 1;
}

int check_dir(std::string_view path, std::string_view label) {
    if (path.empty()) return 0;
    std::string dir = dir_of_path(path);
    // "c:\bbs\" is tested as "c:\bbs"; "c:\" and a root stay as they are.
    if (dir.size() > 1 && is_separator(dir.back()) && dir[dir.size() - 2] != ':') dir.pop_back();
    if (dos::is_directory(dir)) return 0;
    if (dos::doserrno == 0) dos::doserrno = 3;
    dos::ErrorReport err = dos::error_report(dos::doserrno);
    logprintf(kLevelMain, TXT(path_error), std::string(label).c_str(), dir.c_str(), err.number,
              err.text);
    return 1;
}

int resolve_home_dir(std::string& path, std::string_view label, const std::string& home_dir) {
    if (is_bare_name(path)) path = home_dir + path;
    to_lower_ascii(path);
    return check_dir(path, label);
}

int resolve_home_file(std::string& result, std::string_view name, std::string_view label,
                      const std::string& home_dir) {
    if (is_bare_name(name)) {
        if (dos::path_exists(name)) {
            result = std::string(name);
            return 0;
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

bool is_name_extension(std::string_view text) {
    constexpr size_t kExtensionLen = 3;
    if (text.empty() || text.size() > kExtensionLen) return false;
    for (char c : text) {
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string make_temp_dir(std::string_view parent) {
    for (int n = 0; n <= 999; ++n) {
        std::string dir = format_text("%stemp.%03i", std::string(parent).c_str(), n);
        if (dos::make_work_directory(dir)) return dir + '\\';
    }
    return {};
}

int delete_tree(std::string_view dir, bool recurse) {
    // The layer removes the listed entries by their host names: a name that holds "\"
    // or ".." (unpackers fill these directories from uploaded archives) never reaches
    // anything outside.
    auto report = [](const std::string& path, void*) {
        logtext(kLevelMain, file_error_text(TXT(unable_remove), lowname(path)));
    };
    return dos::empty_directory(dir, recurse, report, nullptr);
}

int move_file(std::string_view source, std::string_view target) {
    auto report_move = [&](int number) {
        dos::doserrno = number;
        logtext(kLevelMain, file_error_text(TXT(unable_move), source));
        return 1;
    };
    // A link as either name is reported under its own name.
    for (std::string_view name : {source, target}) {
        dos::FileStatus status;
        if (dos::file_status(name, status, true) && status.is_symlink) {
            logtext(kLevelMain, format_text(TXT(is_link), std::string(name).c_str()));
            return 1;
        }
    }
    if (dos::rename_path(source, target, false)) return 0;
    const int why = dos::doserrno;
    // Only an existing target or another file system calls for a copy.
    if (why != 35 && why != 17) return report_move(why);
    // A target that is the source itself under another spelling is moved already;
    // copying over it and removing the source would lose the file.
    if (dos::same_file(source, target)) return 0;
    // The copy goes into a hidden name of its own beside the target, created
    // exclusively, so neither a scan nor another file of that name is touched.
    std::string temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = dos::temp_name_beside(target);
        if (temp.empty()) return report_move(dos::doserrno);
        if (dos::copy_file(source, temp)) break;
        if (dos::doserrno != 35) return report_move(dos::doserrno);
        temp.clear();
    }
    if (temp.empty()) return report_move(35);
    if (!dos::rename_path(temp, target, true)) {
        const int err = dos::doserrno;
        dos::remove_file(temp);
        return report_move(err);
    }
    if (!dos::remove_file(source)) {
        logtext(kLevelMain, file_error_text(TXT(unable_remove), source));
        return 1;
    }
    return 0;
}

std::unique_ptr<dos::DosFile> open_shared(std::string_view path, const char* mode,
                                          dos::ShareMode share, dos::LinkRule links) {
    int counter = -1;
    for (;;) {
        dos::doserrno = 0;
        auto file = dos::DosFile::open(path, mode, share, links);
        if (file) return file;
        // Only a lock held by another program is waited for; a plain permission
        // error is reported by the caller at once.
        if (dos::doserrno != 5 || !dos::DosFile::last_open_was_lock_conflict()) return nullptr;
        if (wait_locked(path, counter) != 1) return nullptr;
    }
}

int wait_locked(std::string_view path, int& counter) {
    dos::check_break();
    if (counter == -1) {
        logprintf(kLevelMain, TXT(locked_retrying), lowname(path).c_str());
        logprintf(kLevelScreen, "%s", TXT(please_wait_esc));
    }
    counter = (counter + 1) % 40;
    if (counter % 10 == 0) {
        static const char kMarks[] = {'\\', '|', '/', '-'};
        char mark[3] = {kMarks[counter / 10], '\b', '\0'};
        logprintf(kLevelScreen, "%s", mark);
        dos::tone(4000, 100);
        dos::tone(5000, 100);
    } else {
        dos::delay_ms(200);
    }
    if (con::kbhit()) {
        if (con::getch() == 27) {
            logprintf(kLevelScreen, "\r\t\t\t\t\t\t\t\t\t");
            return 0;
        }
    }
    return 1;
}

}  // namespace kavrin
