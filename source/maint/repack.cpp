// Repacking new archives with the configured archiver.
#include "maint/repack.h"

#include <cstring>
#include <memory>
#include <string>

#include "config/bbstype.h"
#include "descr/childcmd.h"
#include "descr/descriptions.h"
#include "filebase/fileline.h"
#include "maint/getfiles.h"
#include "maint/killtrash.h"
#include "maint/repackkeep.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/descrmark.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr char kHeaderTxt[] = "header.txt";

// What became of the archiver's run.
struct RepackOutcome {
    bool converted = false;
    bool trash = false;
    // Kept apart from every buffer that the reports and the line wrapper reuse.
    std::string reason;
};

// The entry's name with REPACKEXTENSION: its part before the first "." (the whole
// name without one), a dot and the extension. Empty when that passes 12 characters.
std::string repacked_name(const FileEntry& entry, const std::string& extension) {
    const std::string_view name(entry.name);
    std::string repacked(name.substr(0, name.find('.')));
    repacked += '.';
    repacked += extension;
    return repacked.size() <= kNameLen ? repacked : std::string();
}

// Writes "header.txt" in the home directory: the ARCHIVEHEADER text, then for a file
// with a real description HEADERINFO and its line under the new name.
void write_header_txt(AreaPass& pass, const FileEntry& entry, const std::string& new_name) {
    const Config& cfg = pass.cfg;
    const RepackCfg& repack = cfg.repack_cfg;
    auto header = dos::DosFile::open(repack.archive_header, "rt", dos::ShareMode::deny_write);
    if (!header)
        end_run_file(ExitLevel::error, TXT(cant_open), repack.archive_header, header.status());
    const std::string path = pass.run.home_dir + kHeaderTxt;
    auto out = dos::DosFile::open(path, "wt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!out) end_run_file(ExitLevel::error, TXT(cant_open), path, out.status());

    std::string text;
    for (int c = header->get_char(); c != EOF; c = header->get_char()) text += char(c);
    if (header->error())
        end_run_file(ExitLevel::error, TXT(cant_read), repack.archive_header, header->failure());

    const char* description = pass.table().filedescr(entry);
    if (has_description(description, cfg.maint_cfg.missing_descr)) {
        if (!repack.header_info.empty()) {
            text += '\n';
            text += repack.header_info;
        }
        FileEntry renamed = entry;
        std::memset(renamed.name, 0, sizeof renamed.name);
        new_name.copy(renamed.name, kNameLen);
        const LineForm form =
            line_form(cfg, pass.board, kKindList, repack.format, pass.board.area_file.layout);
        const bool keep = cfg.maint_cfg.keep_diz != 0 && (entry.flags & kFlagDescrFromArchive) != 0;
        std::string line, wrapped;
        size_t column = 0;
        format_file_line(line, column, renamed, description, ' ', form, cfg);
        wrap_description(wrapped, line, form, keep, column);
        text += wrapped;
        text += "\n\n";
    }
    dos::Status written = out->write_text(text);
    if (written) written = out->close();
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
}

// The reason and trash flag of an archiver that ended with a level other than 0.
RepackOutcome failed_level(const Config& cfg, int level, int& shown) {
    RepackOutcome outcome;
    shown = level;
    for (const repack_msg& entry : cfg.repack_msgs) {
        if (entry.errorlevel != level) continue;
        outcome.reason =
            entry.message.empty() ? format_text(TXT(unknown_error_code), level) : entry.message;
        outcome.trash = entry.trash != 0;
        return outcome;
    }
    // An archiver that ran and ended with a level nobody configured: the archive is
    // taken as bad. (Its run can set no error of ours.)
    outcome.reason = format_text(TXT(unknown_error_code), level);
    outcome.trash = true;
    return outcome;
}

// A failure found before the archiver could be asked, or one it did not end itself.
RepackOutcome refused(const std::string& name, std::string reason) {
    logprintf(LogLevel::main, TXT(unable_repack_why), name.c_str(), reason.c_str());
    RepackOutcome outcome;
    outcome.reason = std::move(reason);
    return outcome;
}

// Runs the archiver on the file. A command that had to be cut, an archiver that could
// not be started and one ended by a signal never trash the file: neither says
// anything about the archive.
RepackOutcome run_repacker(AreaPass& pass, const FileEntry& entry, const std::string& source) {
    const Config& cfg = pass.cfg;
    const std::string name = lowname(entry.name);
    RepackOutcome outcome;
    std::string archive;
    if (!dos::to_host_path(source, archive)) archive.clear();
    const FilledCommand filled = fill_repack_command(cfg.repack_cfg.command, archive);
    if (filled.too_long || archive.empty() || filled.argv.empty()) {
        logprintf(LogLevel::main, TXT(command_too_long), name.c_str());
        outcome.reason = TXT(repack_not_run);
        return outcome;
    }
    const dos::Result<dos::ChildEnd> ran = run_command(filled.argv);
    const dos::ChildEnd end = ran ? *ran : dos::ChildEnd{};
    if (end.exited() && end.level == 0) {
        outcome.converted = true;
        return outcome;
    }
    if (end.signalled()) {
        // A signal is no error number: the report says what ended the archiver.
        return refused(name, format_text(TXT(repacker_signalled), end.signal));
    }
    int shown = end.level;
    if (!end.exited()) {
        shown = ran.number();
        outcome.reason = dos::error_text(shown);
        trim(outcome.reason);
    } else {
        outcome = failed_level(cfg, end.level, shown);
    }
    logprintf(LogLevel::main, TXT(unable_repack), name.c_str(), shown, outcome.reason.c_str());
    return outcome;
}

void report_repacking(const AreaPass& pass) {
    if (pass.cfg.system_cfg.text_window != 0) pass.progress().archives_repacked(pass.run.totals);
}

// The size of the converted file; false when the archiver left no such file.
bool repacked_size(const std::string& path, uint32_t& size) {
    dos::FileStatus status;
    if (!dos::file_status(path, status, true) || !status.is_regular || status.is_symlink)
        return false;
    size = status.size > dos::kLargestFileSize ? dos::kLargestFileSize
                                               : static_cast<uint32_t>(status.size);
    return true;
}

RepackResult fail(AreaPass& pass, FileEntry& entry, const RepackOutcome& outcome) {
    ++pass.run.totals.skipped;
    if (outcome.trash &&
        trash_file(pass, nullptr, static_cast<int>(&entry - pass.table().file), outcome.reason)) {
        report_repacking(pass);
        return RepackResult::trashed;
    }
    notify_log(TXT(unable_repack_notify), lowname(entry.name).c_str(), pass.area.number,
               outcome.reason.c_str());
    report_repacking(pass);
    return RepackResult::failed;
}

void remove_header_txt(const AreaPass& pass) {
    const std::string path = pass.run.home_dir + kHeaderTxt;
    if (const dos::Status removed = dos::remove_file(path); !removed)
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), path, removed));
}

RepackResult convert(AreaPass& pass, FileEntry& entry, const std::string& source,
                     const std::string& new_name) {
    const Config& cfg = pass.cfg;
    const std::string old_name = entry.name;
    const std::string old_lower = lowname(old_name);
    const std::string new_lower = lowname(new_name);
    const std::string& extension = cfg.repack_cfg.extension;

    // A new name that is another file's already would make one entry of two files,
    // and the archiver might write into that file: it is not asked.
    dos::FileStatus status;
    if (!equal_ignore_case(old_name, new_name) &&
        dos::file_status(pass.area.download_dir + new_lower, status, true)) {
        return fail(pass, entry,
                    refused(old_lower, format_text(TXT(repack_target_exists), new_lower.c_str())));
    }
    // The original stays until the area file names the new archive (settle_repacks);
    // its DESCRIPT.ION line follows it then.
    if (!keep_original(pass, old_name, new_name, source))
        return fail(pass, entry, refused(old_lower, TXT(repack_not_kept)));
    const RepackOutcome outcome = run_repacker(pass, entry, source);
    uint32_t new_size = 0;
    const bool made =
        outcome.converted && repacked_size(pass.area.download_dir + new_lower, new_size);
    if (!made) drop_failed_repack(pass);
    if (!outcome.converted) return fail(pass, entry, outcome);
    if (!made) {
        return fail(pass, entry,
                    refused(old_lower, format_text(TXT(repack_result_missing), new_lower.c_str())));
    }
    RepackedArchive& kept = pass.repacked.back();
    kept.old_size = entry.size;
    kept.new_size = new_size;
    std::memset(entry.name, 0, sizeof entry.name);
    new_name.copy(entry.name, kNameLen);
    notify_log(TXT(repacked_notify), old_lower.c_str(), extension.c_str(), pass.area.number);
    logprintf(LogLevel::detail, TXT(repack_success), new_lower.c_str());
    logprintf(LogLevel::detail, TXT(repack_sizes), static_cast<unsigned long>(entry.size),
              static_cast<unsigned long>(new_size));
    logprintf(LogLevel::detail, TXT(repack_savings),
              static_cast<long>(int64_t{entry.size} - int64_t{new_size}),
              savings_percent(entry.size, new_size));
    RunTotals& totals = pass.run.totals;
    ++totals.converted;
    totals.size_before += entry.size;
    totals.size_after += new_size;
    report_repacking(pass);
    entry.size = new_size;
    pass.area.unchanged = false;
    return RepackResult::converted;
}

}  // namespace

RepackResult repack_file(AreaPass& pass, FileEntry& entry) {
    const RepackCfg& repack = pass.cfg.repack_cfg;
    const std::string name = lowname(entry.name);
    // The archive is the file the entry was judged by; where several files match its
    // name (warned), none is handed over, nor is a link: the archiver would unpack
    // what it points at.
    const std::string source = file_to_change(pass, entry.name);
    dos::FileStatus status;
    const bool link =
        !source.empty() && dos::file_status(source, status, true) && status.is_symlink;
    if (link) logtext(LogLevel::main, path_text(TXT(is_link), source));
    if (source.empty() || link) {
        ++pass.run.totals.skipped;
        report_repacking(pass);
        return RepackResult::failed;
    }
    logprintf(LogLevel::main, TXT(repacking_file), name.c_str(), repack.extension.c_str());
    const std::string new_name = repacked_name(entry, repack.extension);
    if (new_name.empty()) {
        std::string wanted(entry.name);
        wanted = wanted.substr(0, wanted.find('.')) + "." + repack.extension;
        return fail(pass, entry,
                    refused(name, format_text(TXT(repack_name_too_long), lowname(wanted).c_str())));
    }
    const bool header = !repack.archive_header.empty();
    if (header) write_header_txt(pass, entry, new_name);
    const RepackResult result = convert(pass, entry, source, new_name);
    if (header) remove_header_txt(pass);
    return result;
}

}  // namespace kavrin
