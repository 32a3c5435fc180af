// Keeping a repacked archive's original until its area file names the new archive.
#include "maint/repackkeep.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "descr/descriptions.h"
#include "files/filemove.h"
#include "maint/getfiles.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// In the area directory, hidden from the search for new files: the journal of the
// repacks not yet settled, a line "OLD NEW original" each, appended before the
// archiver runs; and the copy of each original.
constexpr char kJournal[] = ".kavrin-repack";
constexpr char kKeepPrefix[] = ".kavrin-keep.";
constexpr size_t kJournalLineMax = 255;

std::string journal_path(const AreaPass& pass) {
    return pass.area.download_dir + kJournal;
}

// Whether the area directory holds a journal: the listing made as the area file was
// read tells, so that an area without one costs no look at the disk; a directory not
// listed yet is asked.
bool has_journal(const AreaPass& pass) {
    if (pass.directory.listed()) return pass.directory.find(kJournal) != nullptr;
    dos::FileStatus status;
    return dos::file_status(journal_path(pass), status, true).ok();
}

std::string keep_path(const AreaPass& pass, const RepackedArchive& archive) {
    return pass.area.download_dir + kKeepPrefix + archive.old_name;
}

std::string new_path(const AreaPass& pass, const RepackedArchive& archive) {
    return pass.area.download_dir + lowname(archive.new_name);
}

// The words of a line, split at blanks.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(line.find(' ', start), line.size());
        words.emplace_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

FileEntry* find_entry(AreaPass& pass, std::string_view name) {
    FileTable& table = pass.table();
    for (int i = 0; i < table.count; ++i) {
        if (!table.file[i].is_comment() && equal_ignore_case(table.file[i].name, name))
            return &table.file[i];
    }
    return nullptr;
}

bool removed(const std::string& path) {
    const dos::Status gone = remove_if_present(path);
    if (!gone) logtext(LogLevel::main, file_error_text(TXT(unable_remove), path, gone));
    return gone.ok();
}

// Appends the repack to the journal. A run killed while it writes leaves at most that
// line cut off, which names no repack the archiver began.
bool note_in_journal(const AreaPass& pass, const RepackedArchive& archive) {
    const std::string path = journal_path(pass);
    auto file = dos::DosFile::open(path, "at", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    if (!file) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, file.status()));
        return false;
    }
    dos::Status written = file->write_text(archive.old_name + ' ' + archive.new_name + ' ' +
                                           std::string(name_of_path(archive.source)) + '\n');
    if (written) written = file->close();
    if (!written) logtext(LogLevel::main, file_error_text(TXT(cant_write), path, written));
    return written.ok();
}

// The repacks the journal names; lines that were cut off, or that name anything but
// files of the directory, are passed over.
std::vector<RepackedArchive> read_journal(AreaPass& pass, bool& read) {
    std::vector<RepackedArchive> open;
    const std::string path = journal_path(pass);
    auto file = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    read = false;
    if (!file) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, file.status()));
        return open;
    }
    std::string line;
    bool truncated = false;
    for (;;) {
        const dos::LineRead got = file->read_line(line, kJournalLineMax, truncated);
        if (got.failed()) {
            logtext(LogLevel::main, file_error_text(TXT(cant_read), path, got.failure()));
            return open;
        }
        if (!got) break;
        const std::vector<std::string> words = words_of(line);
        if (truncated || words.size() != 3 || !dos::is_dos_83_name(words[0]) ||
            !dos::is_dos_83_name(words[1]) || !dos::is_dos_83_name(words[2]))
            continue;
        RepackedArchive archive;
        archive.old_name = words[0];
        archive.new_name = words[1];
        archive.source = pass.area.download_dir + words[2];
        open.push_back(std::move(archive));
    }
    read = true;
    return open;
}

// Puts the original back under its name from its copy and removes what stands under
// the new name, when `remove_new` and the names differ. Without a copy the archiver
// never ran: nothing is touched. False (reported) when a step fails; the journal then
// stays for a later run.
bool restore(const AreaPass& pass, const RepackedArchive& archive, bool remove_new) {
    const std::string keep = keep_path(pass, archive);
    dos::FileStatus status;
    if (!dos::file_status(keep, status, true)) return true;
    if (const dos::Status moved = dos::rename_path(keep, archive.source, true); !moved) {
        logtext(LogLevel::main, file_error_text(TXT(unable_move), keep, moved));
        return false;
    }
    if (!remove_new || equal_ignore_case(archive.old_name, archive.new_name)) return true;
    return removed(new_path(pass, archive));
}

// The entry takes its old name and size again; the run's totals lose the conversion.
void take_back_entry(AreaPass& pass, RepackedArchive& archive) {
    if (FileEntry* entry = find_entry(pass, archive.new_name)) {
        std::memset(entry->name, 0, sizeof entry->name);
        archive.old_name.copy(entry->name, kNameLen);
        entry->size = archive.old_size;
    }
    archive.taken_back = true;
    RunTotals& totals = pass.run.totals;
    --totals.converted;
    totals.size_before -= archive.old_size;
    totals.size_after -= archive.new_size;
}

void report(const AreaPass& pass, const char* format, const RepackedArchive& archive) {
    log_and_notify(format_text(format, lowname(archive.old_name).c_str(),
                               lowname(archive.new_name).c_str(), pass.area.number));
}

// Whether the area file on disk is another file than the one the area was read from:
// the one written in its place.
bool area_file_replaced(const AreaPass& pass) {
    const AreaFileRead& read = pass.area_file_read;
    if (!read.stamped) return false;
    auto file = dos::DosFile::open(pass.area.area_file, "rb", dos::ShareMode::deny_none);
    dos::FileStamp now;
    return file && file->stamp(now).ok() && !(now == read.stamp);
}

}  // namespace

bool keep_original(AreaPass& pass, const std::string& old_name, const std::string& new_name,
                   const std::string& source) {
    RepackedArchive archive;
    archive.old_name = old_name;
    archive.new_name = new_name;
    archive.source = source;
    const std::string keep = keep_path(pass, archive);
    // The copy is whole before the journal names it: a copy cut off by a killed run is
    // never put back in the original's place.
    bool kept = removed(keep);
    if (kept) {
        if (const dos::Status copied = dos::copy_file(source, keep); !copied) {
            logtext(LogLevel::main, file_error_text(TXT(cant_write), keep, copied));
            kept = false;
        }
    }
    if (kept && !note_in_journal(pass, archive)) {
        dos::set_aside(removed(keep), "a copy left is replaced by the next one");
        kept = false;
    }
    if (kept) pass.repacked.push_back(std::move(archive));
    return kept;
}

void drop_failed_repack(AreaPass& pass) {
    // The journal keeps its line until the area's repacks are settled: without the
    // copy it names nothing to do.
    dos::set_aside(restore(pass, pass.repacked.back(), true),
                   "reported; the journal names it for a later run");
    pass.repacked.pop_back();
}

void settle_repacks(AreaPass& pass, bool written) {
    if (pass.repacked.empty()) return;
    const MaintCfg& maint = pass.cfg.maint_cfg;
    bool settled = true;
    for (RepackedArchive& archive : pass.repacked) {
        if (written) {
            if (maint.update_4dos_descr != 0 && pass.descript_ion_open) {
                const FileEntry* entry = find_entry(pass, archive.new_name);
                rename_descript_entry(pass, archive.old_name, archive.new_name,
                                      entry != nullptr ? pass.table().filedescr(*entry) : "");
            }
            settled = removed(keep_path(pass, archive)) && settled;
        } else {
            take_back_entry(pass, archive);
            report(pass, TXT(repack_taken_back), archive);
            settled = restore(pass, archive, true) && settled;
        }
    }
    if (settled) dos::set_aside(removed(journal_path(pass)), "reported; read again by a later run");
}

void settle_repacks_at_end(AreaPass& pass) {
    if (!pass.repacked.empty()) settle_repacks(pass, area_file_replaced(pass));
}

void recover_repacks(AreaPass& pass) {
    if (!has_journal(pass)) return;
    bool read = false;
    std::vector<RepackedArchive> open = read_journal(pass, read);
    bool settled = read;
    std::vector<const RepackedArchive*> taken_back;
    for (const RepackedArchive& archive : open) {
        FileEntry* old_entry = find_entry(pass, archive.old_name);
        FileEntry* new_entry = find_entry(pass, archive.new_name);
        dos::FileStatus kept;
        const bool was_kept = dos::file_status(keep_path(pass, archive), kept, true).ok();
        if (new_entry != nullptr && old_entry == nullptr) {
            // The area file names the new archive: it is the original repacked.
            new_entry->flags |= uint16_t(pass.run.old_flags(archive.old_name) | kFlagRepacked);
            if (was_kept) report(pass, TXT(repack_finished_later), archive);
            settled = removed(keep_path(pass, archive)) && settled;
        } else {
            if (was_kept) report(pass, TXT(repack_taken_back_later), archive);
            settled = restore(pass, archive, new_entry == nullptr) && settled;
            if (was_kept) taken_back.push_back(&archive);
        }
    }
    if (!taken_back.empty()) {
        // The directory as it is now, so that the original is found and the new
        // archive is not taken for an upload.
        pass.directory.list(pass.area.download_dir);
        for (const RepackedArchive* archive : taken_back) {
            FileEntry* entry = find_entry(pass, archive->old_name);
            if (entry != nullptr && entry->size == kMissingMarker) find_on_disk(pass, *entry);
        }
    }
    if (settled) dos::set_aside(removed(journal_path(pass)), "reported; read again by a later run");
}

}  // namespace kavrin
