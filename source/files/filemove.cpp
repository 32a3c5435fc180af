// Moving and removing files.
#include "files/filemove.h"

#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

// The error of a path that does not translate to a host path.
dos::Status untranslated(std::string_view path) {
    std::string host;
    return dos::to_host_path(path, host);
}

// Moves `source` to `target`, replacing an existing target when `replace`; without
// it a taken target gives name_taken. A failure is reported where `report` says.
FreeMove move(std::string_view source, std::string_view target, bool replace, MoveReport report) {
    auto failed = [&](const std::string& text) {
        if (report == MoveReport::log_and_notify) {
            log_and_notify(text);
        } else {
            logtext(LogLevel::main, text);
        }
        return FreeMove::failed;
    };
    auto report_move = [&](const dos::Status& failure) {
        return failed(file_error_text(TXT(unable_move), source, failure));
    };
    // A link as either name is reported under its own name; the move is refused.
    for (std::string_view name : {source, target}) {
        dos::FileStatus status;
        if (dos::file_status(name, status, true) && status.is_symlink)
            return failed(path_text(TXT(is_link), name));
    }
    const dos::Status renamed = dos::rename_path(source, target, false);
    if (renamed) return FreeMove::moved;
    const bool taken = renamed.is(dos::DosError::file_exists);
    if (taken && !replace) return FreeMove::name_taken;
    // Only an existing target or another file system calls for a copy.
    if (!taken && !renamed.is(dos::DosError::not_same_device)) return report_move(renamed);
    // A target that is the source itself under another spelling is moved already;
    // copying over it and removing the source would lose the file.
    if (dos::same_file(source, target)) return FreeMove::moved;
    // The copy goes into a hidden name of its own beside the target, created
    // exclusively, so neither a scan nor another file of that name is touched.
    std::string temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = dos::temp_name_beside(target);
        // No name is given only when the target's path does not translate.
        if (temp.empty()) return report_move(untranslated(target));
        const dos::Status copied = dos::copy_file(source, temp);
        if (copied) break;
        if (!copied.is(dos::DosError::file_exists)) return report_move(copied);
        temp.clear();
    }
    if (temp.empty()) return report_move(dos::DosError::file_exists);
    if (const dos::Status placed = dos::rename_path(temp, target, replace); !placed) {
        dos::set_aside(dos::remove_file(temp), "the failed move is what is reported");
        if (!replace && placed.is(dos::DosError::file_exists)) return FreeMove::name_taken;
        // Reported by its number: the temporary file is no link.
        return report_move(dos::error_of(placed.number()));
    }
    if (const dos::Status removed = dos::remove_file(source); !removed)
        return failed(file_error_text(TXT(unable_remove), source, removed));
    return FreeMove::moved;
}

}  // namespace

bool move_file(std::string_view source, std::string_view target, MoveReport report) {
    return move(source, target, true, report) == FreeMove::moved;
}

FreeMove move_file_to_free_name(std::string_view source, std::string_view target) {
    return move(source, target, false, MoveReport::log);
}

dos::Status remove_if_present(std::string_view path) {
    const dos::Status removed = dos::remove_file(path);
    if (removed.is(dos::DosError::file_not_found)) return {};
    return removed;
}

}  // namespace kavrin
