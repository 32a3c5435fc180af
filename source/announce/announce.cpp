// New files and the announce decision.
#include "announce/announce.h"

#include <cstring>

#include "announce/oldfiles.h"
#include "config/bbstype.h"
#include "filebase/fileline.h"
#include "filebase/newfiles.h"
#include "files/wildcard.h"
#include "maint/repack.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/descrmark.h"
#include "text/filekey.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

constexpr unsigned kMaxRecorded = kMaxFiles - 1;  // files one area can record

// A record of the new-files table: the key (zero-terminated) in 13 bytes at offset 0,
// the flags as a little-endian u16 at offset 13.
constexpr size_t kKeyOffset = 0;
constexpr size_t kFlagsOffset = 13;

uint8_t* record_at(const NewFilesTable& table, unsigned index) {
    return table.records + size_t(index) * kNewFileRecordSize;
}

void set_record_flags(const NewFilesTable& table, unsigned index, uint16_t flags) {
    uint8_t* record = record_at(table, index);
    record[kFlagsOffset] = static_cast<uint8_t>(flags & 0xFF);
    record[kFlagsOffset + 1] = static_cast<uint8_t>(flags >> 8);
}

uint16_t record_flags(const NewFilesTable& table, unsigned index) {
    const uint8_t* record = record_at(table, index);
    return static_cast<uint16_t>(record[kFlagsOffset] | (record[kFlagsOffset + 1] << 8));
}

const char* record_key(const NewFilesTable& table, unsigned index) {
    return reinterpret_cast<const char*>(record_at(table, index) + kKeyOffset);
}

void set_record_key(const NewFilesTable& table, unsigned index, const FileEntry& entry) {
    put_file_key(entry.name, reinterpret_cast<char*>(record_at(table, index) + kKeyOffset));
}

// Appends a record with the entry's key and no flags: its index.
unsigned add_record(NewFilesTable& table, const FileEntry& entry) {
    const unsigned index = table.count;
    uint8_t* record = record_at(table, index);
    std::memset(record, 0, kNewFileRecordSize);
    set_record_key(table, index, entry);
    if (++table.count > kMaxRecorded)
        fatal_at(FailSite::seekfile_newfiles, TXT(array_too_large),
                 "seekfile_get_newfiles(): newfiles");
    return index;
}

// ANNOUNCENEVER is matched against the key, where a blank stands in place of the dot:
// README* and *TXT both keep README.TXT back, a pattern with a dot matches nothing.
bool never_announced(const Config& cfg, const char* key) {
    for (const std::string& pattern : split_list(cfg.announce_cfg.announce_never)) {
        if (match_name(pattern, key, "ANNOUNCENEVER") == kMatch) return true;
    }
    return false;
}

// Appends a text to one of the run's own work files, never through a link.
void append_work_file(const std::string& path, std::string_view text) {
    auto file = dos::DosFile::open(path, "at", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    if (!file) end_run_file(ExitLevel::error, TXT(cant_open), path, file.status());
    dos::Status written = file->write_text(text);
    if (written) written = file->close();
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
}

void note_announced(const RunState& run, const FileEntry& entry) {
    append_work_file(announced_path(run), std::string(entry.name) + "\n");
}

void write_announcement(AreaPass& pass) {
    RunState& run = pass.run;
    const Config& cfg = pass.cfg;
    const AnnounceCfg& announce = cfg.announce_cfg;
    const LineForm form = line_form(cfg, pass.board, kKindMessage, announce.output.format,
                                    pass.board.area_file.layout);
    AreaSection section{cfg,         pass.area, pass.table(), pass.index, int32_t{run.today_day},
                        pass.buffers};
    write_area_section(*run.msg_text, run.msg_text_name, announce.output, form, section);
}

}  // namespace

int seekfile_get_newfiles(AreaPass& pass, FileEntry& entry) {
    const Config& cfg = pass.cfg;
    const AnnounceCfg& announce = cfg.announce_cfg;
    if (entry.is_comment() || entry.size == kMissingMarker) return kDoNotAnnounce;
    uint16_t flags = entry.flags;
    // Without an old files list nothing is announced or repacked in this run, and
    // every file is recorded as both; nor with a file of the run that could not be
    // read, after which no record of it is kept.
    if (pass.run.no_old_list || pass.run.run_file_unreadable)
        flags |= kFlagRepacked | kFlagAnnounced;
    // The description (as it is before a repack) is searched for the missing mark
    // only for a file that could be announced.
    const bool held_back = (flags & kFlagAnnounced) != 0 || pass.skip_announce;
    const bool describable =
        !held_back && (announce.announce_missing != 0 ||
                       has_description(pass.table().filedescr(entry), cfg.maint_cfg.missing_descr));
    NewFilesTable& records = pass.run.buffers.new_files;
    const unsigned index = add_record(records, entry);

    if ((flags & kFlagRepacked) == 0 && !pass.cfg.repack_cfg.command.empty() && !pass.skip_repack) {
        switch (repack_file(pass, entry)) {
            case RepackResult::converted:
                set_record_key(records, index, entry);
                pass.repacked.back().record = int(index);
                break;
            case RepackResult::trashed:
                --records.count;
                return kEntryRemoved;
            case RepackResult::failed:
                break;  // not tried again in later runs
        }
        flags |= kFlagRepacked;
    }

    if (held_back || !describable || never_announced(cfg, record_key(records, index))) {
        set_record_flags(records, index, flags);
        return kDoNotAnnounce;
    }
    AreaCounters& counters = pass.area.counters;
    ++counters.new_files;
    counters.new_size += entry.size;
    if (announce.update_list) flags |= kFlagAnnounced;
    set_record_flags(records, index, flags);
    pass.announced_records.push_back(index);
    return kAnnounceFile;
}

void append_area_worklist(AreaPass& pass) {
    const std::string path = worklist_path(pass.run);
    std::string block = format_text("> AREANO %u <\n", pass.area.number);
    const NewFilesTable& table = pass.run.buffers.new_files;
    // A line per record: the key, a blank, the flags' letters.
    constexpr size_t kKeyLen = kKeyField - 1;
    constexpr size_t kLineMax = kKeyLen + 1 + kFlagLettersMax + 1;
    // Written in place into room for the longest lines, cut to what they took.
    size_t used = block.size();
    block.resize(used + size_t{table.count} * kLineMax);
    for (unsigned i = 0; i < table.count; ++i) {
        char* line = block.data() + used;
        std::memcpy(line, record_key(table, i), kKeyLen);
        size_t n = kKeyLen;
        line[n++] = ' ';
        n += put_letters(record_flags(table, i), line + n);
        line[n++] = '\n';
        used += n;
    }
    block.resize(used);
    append_work_file(path, block);
}

unsigned decide_newfiles(AreaPass& pass) {
    pass.run.buffers.new_files.count = 0;
    pass.announced_records.clear();
    pass.selected.clear();
    FileTable& table = pass.table();
    int position = 0;
    while (position < table.count) {
        const int result = seekfile_get_newfiles(pass, table.file[position]);
        if (result == kEntryRemoved) continue;
        if (result == kAnnounceFile) {
            if (pass.selected.size() >= kMaxFiles)
                fatal_at(FailSite::get_newfiles, TXT(array_too_large), "get_newfiles()");
            pass.selected.push_back(&table.file[position]);
            if (pass.cfg.system_cfg.text_window)
                pass.progress().new_files_found(pass.area, pass.run.totals);
        }
        ++position;
    }
    return unsigned(pass.selected.size());
}

void record_newfiles(AreaPass& pass, bool withheld) {
    // An archive whose repack was taken back is recorded under its old name and as not
    // repacked, so that a later run repacks it.
    for (const RepackedArchive& archive : pass.repacked) {
        if (!archive.taken_back || archive.record < 0) continue;
        const NewFilesTable& records = pass.run.buffers.new_files;
        const unsigned index = unsigned(archive.record);
        put_file_key(archive.old_name.c_str(), reinterpret_cast<char*>(record_at(records, index)));
        set_record_flags(records, index,
                         static_cast<uint16_t>(record_flags(records, index) & ~kFlagRepacked));
    }
    if (withheld) {
        // The files stay waiting: a later run announces them once the area file
        // holds them.
        const NewFilesTable& records = pass.run.buffers.new_files;
        for (unsigned index : pass.announced_records)
            set_record_flags(records, index,
                             static_cast<uint16_t>(record_flags(records, index) & ~kFlagAnnounced));
        pass.selected.clear();
        pass.area.counters.new_files = 0;
        pass.area.counters.new_size = 0;
    }
    size_t selected = 0;
    for (FileEntry* entry : pass.selected) pass.index[selected++] = entry;
    pass.index[selected] = nullptr;
    for (const FileEntry* entry : pass.selected) note_announced(pass.run, *entry);
    if (selected > 0 && pass.run.create_message && !pass.skip_announce && pass.run.msg_text)
        write_announcement(pass);
    append_area_worklist(pass);
}

unsigned get_newfiles(AreaPass& pass) {
    const unsigned selected = decide_newfiles(pass);
    record_newfiles(pass, false);
    return selected;
}

}  // namespace kavrin
