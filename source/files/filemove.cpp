// Moving and removing files.
#include "files/filemove.h"

#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

// Moves `source` to `target`, replacing an existing target when `replace`; without
// it a taken target gives name_taken.
FreeMove move(std::string_view source, std::string_view target, bool replace) {
    auto report_move = [&](int number) {
        dos::doserrno = number;
        logtext(LogLevel::main, file_error_text(TXT(unable_move), source));
        return FreeMove::failed;
    };
    // A link as either name is reported under its own name.
    for (std::string_view name : {source, target}) {
        dos::FileStatus status;
        if (dos::file_status(name, status, true) && status.is_symlink) {
            logtext(LogLevel::main, format_text(TXT(is_link), std::string(name).c_str()));
            return FreeMove::failed;
        }
    }
    if (dos::rename_path(source, target, false)) return FreeMove::moved;
    const int why = dos::doserrno;
    const bool taken = why == dos::error_number(dos::DosError::file_exists);
    if (taken && !replace) return FreeMove::name_taken;
    // Only an existing target or another file system calls for a copy.
    if (!taken && why != dos::error_number(dos::DosError::not_same_device)) {
        return report_move(why);
    }
    // A target that is the source itself under another spelling is moved already;
    // copying over it and removing the source would lose the file.
    if (dos::same_file(source, target)) return FreeMove::moved;
    // The copy goes into a hidden name of its own beside the target, created
    // exclusively, so neither a scan nor another file of that name is touched.
    std::string temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = dos::temp_name_beside(target);
        if (temp.empty()) return report_move(dos::doserrno);
        if (dos::copy_file(source, temp)) break;
        if (!dos::last_error_is(dos::DosError::file_exists)) return report_move(dos::doserrno);
        temp.clear();
    }
    if (temp.empty()) return report_move(dos::error_number(dos::DosError::file_exists));
    if (!dos::rename_path(temp, target, replace)) {
        const int err = dos::doserrno;
        dos::remove_file(temp);
        if (!replace && err == dos::error_number(dos::DosError::file_exists))
            return FreeMove::name_taken;
        return report_move(err);
    }
    if (!dos::remove_file(source)) {
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), source));
        return FreeMove::failed;
    }
    return FreeMove::moved;
}

}  // namespace

int move_file(std::string_view source, std::string_view target) {
    return move(source, target, true) == FreeMove::moved ? 0 : 1;
}

FreeMove move_file_to_free_name(std::string_view source, std::string_view target) {
    return move(source, target, false);
}

bool remove_if_present(std::string_view path) {
    return dos::remove_file(path) || dos::last_error_is(dos::DosError::file_not_found);
}

}  // namespace kavrin
