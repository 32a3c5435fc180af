// Area files: the three forms read as lines, the writers of the area file and of the
// extra area file.
#include "filebase/areafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "config/bbstype.h"
#include "filebase/arealine.h"
#include "filebase/fileline.h"
#include "files/filemove.h"
#include "files/lockwait.h"
#include "model/byteview.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/descrmark.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/uploadtext.h"

namespace kavrin {

namespace {

constexpr char kCtrlZ = 0x1A;

// A WME record: the file name, empty in the records of further description lines,
// and one description line; both zero-terminated and zero-padded.
namespace wme {
constexpr size_t kName = 0;
constexpr size_t kNameSize = 22;
constexpr size_t kText = 22;
constexpr size_t kTextSize = 80;
constexpr size_t kTextLen = 79;  // characters written into the text field
}  // namespace wme

// A record of the WC3.x file database "allfiles.dat". The texts are length-prefixed;
// each is bounded by the field up to the next one.
namespace wc3 {
constexpr size_t kStatus = 0;  // 32 bits; a record is listed only when it is 0
constexpr size_t kName = 8;
constexpr size_t kNameRoom = 39;
constexpr size_t kUploader = 48;
constexpr size_t kUploaderRoom = 25;
constexpr size_t kDescription = 74;
constexpr size_t kDescriptionRoom = 64;
constexpr size_t kDownloads = 139;
constexpr size_t kArea = 143;
constexpr char kUploaderText[] = " Uploader: ";
}  // namespace wc3

// Records read at a time while the file database is indexed.
constexpr size_t kIndexChunkRecords = 256;

const char kBackupName[] = "filesbbs.bak";

uint64_t index_key(uint16_t area, uint64_t record) {
    return (uint64_t{area} << 32) | record;
}

// Indexes the database behind the open stream unless the index already holds it
// (same path, size and time). The file is never written, so it is read once a run.
// Fails, the index left empty, when the file could not be read.
dos::Status index_allfiles(AllfilesIndex& index, AreaFile& file) {
    const int64_t size = file.stream->size();
    dos::FileStatus status;
    const int64_t mtime = dos::file_status(file.path, status) ? status.mtime : -1;
    if (index.path == file.path && index.size == size && index.mtime == mtime) return {};

    index.path = file.path;
    index.size = size;
    index.mtime = mtime;
    index.records.clear();
    std::vector<uint8_t> chunk(kAllfilesRecordSize * kIndexChunkRecords);
    uint64_t record = 0;
    if (const dos::Status at = file.stream->seek(0); !at) return at;
    for (;;) {
        dos::Result<size_t> read = file.stream->read(chunk.data(), chunk.size());
        if (!read) {
            // Not indexed: the next area reads the file again.
            index.forget();
            return read.status();
        }
        const size_t got = *read;
        // A partial record at the end of the file is no record.
        const size_t whole = got / kAllfilesRecordSize;
        for (size_t k = 0; k < whole; ++k, ++record) {
            ByteView view(chunk.data() + k * kAllfilesRecordSize, kAllfilesRecordSize);
            if (view.u32(wc3::kStatus) != 0) continue;
            index.records.push_back(index_key(view.u16(wc3::kArea), record));
        }
        if (got < chunk.size()) break;
    }
    std::sort(index.records.begin(), index.records.end());
    return file.stream->seek(0);
}

void report_cant_open(std::string_view path, const dos::Status& failure) {
    logtext(LogLevel::main, file_error_text(TXT(cant_open), path, failure));
}

// Lines another program appended to the area file while a rewrite replaced it that list
// files the rewrite's run added: the area file is written once more without the run's
// lines of those files, the appended lines behind the table's.
struct ListedMeanwhile {
    std::vector<std::string> names;  // the added files they list, upper case
    std::string appended;            // the appended bytes, as they are kept
    ListRead written;                // the area file as the rewrite left it
};

// Whether `entry` is an added file that `listed` lists: a writing again leaves it out.
bool listed_meanwhile(const FileEntry& entry, const ListedMeanwhile* listed) {
    if (listed == nullptr || entry.is_comment() || (entry.flags & kFlagAdded) == 0) return false;
    return std::find(listed->names.begin(), listed->names.end(), entry.name) !=
           listed->names.end();
}

// Fills the file index with every entry of the table, in table order, but those that
// `left_out` lists.
void index_all_entries(AreaPass& pass, const ListedMeanwhile* left_out = nullptr) {
    FileTable& table = pass.table();
    size_t n = 0;
    for (int k = 0; k < table.count && n < kMaxFiles; ++k) {
        if (!listed_meanwhile(table.file[k], left_out)) pass.index[n++] = &table.file[k];
    }
    pass.index[n] = nullptr;
}

// Fills the file index with the file entries only (comments left out), but those that
// `left_out` lists.
void index_file_entries(AreaPass& pass, const ListedMeanwhile* left_out = nullptr) {
    FileTable& table = pass.table();
    size_t n = 0;
    for (int k = 0; k < table.count && n < kMaxFiles; ++k) {
        const FileEntry& entry = table.file[k];
        if (!entry.is_comment() && !listed_meanwhile(entry, left_out))
            pass.index[n++] = &table.file[k];
    }
    pass.index[n] = nullptr;
}

// Whether a backup failed because its directory cannot take one: the directory is
// missing, or it or the older backup is read-only. A symbolic link at the backup's
// name and another open's lock are reported as "access denied" as well, but are no
// such directory: their own errors are not the one compared here.
bool directory_takes_no_backup(const dos::Status& failed) {
    const dos::DosError error = failed.error();
    return error == dos::DosError::path_not_found || error == dos::DosError::access_denied ||
           error == dos::error_from_errno(EROFS);
}

// Keeps the previous area file as "filesbbs.bak" in the download directory, as a
// hard link or a copy of the file being replaced, so the area file itself is never
// away. Without an old area file there is no backup (and an older one goes). A backup
// that fails is reported against its own name and the area file written all the
// same. Where a download directory cannot take one (missing, or read-only as on a
// CD-ROM) it fails on every run that rewrites the area file and is only logged; any
// other failure (a link someone put at its name, a full disk, an I/O error) makes
// the run end as a failed one.
void back_up_area_file(AreaPass& pass, dos::ReplaceFile& out) {
    const std::string backup = pass.area.download_dir + kBackupName;
    if (backup.size() > kPathLen) {
        logprintf(LogLevel::main, TXT(list_path_too_long), backup.c_str());
        return;
    }
    const dos::Status kept = out.backup_old(backup);
    if (kept) return;
    if (kept.is(dos::DosError::file_not_found)) {
        if (const dos::Status removed = remove_if_present(backup); !removed) {
            logtext(LogLevel::main, file_error_text(TXT(unable_remove), backup, removed));
        }
        return;
    }
    const std::string report = file_error_text(TXT(unable_move), backup, kept);
    if (directory_takes_no_backup(kept)) {
        logtext(LogLevel::main, report);
        return;
    }
    log_and_notify(report);
    ++pass.run.backups_refused;
}

}  // namespace

bool changed_since_read(dos::ReplaceFile& out, std::string_view path, const ListRead& read) {
    // Asked while the replace holds the file's write lock, so that no node of this
    // program writes it until the rename. A file gone in between holds nothing to lose.
    if (!read.stamped) return false;
    dos::FileStamp now;
    if (const dos::Status stamped = out.old_stamp(now); !stamped) {
        if (stamped.is(dos::DosError::file_not_found)) return false;
    } else if (now == read.stamp) {
        if (read.text_end < 0) return false;
        const dos::Status watched = out.watch_old(uint64_t(read.text_end));
        if (watched) return false;
        // Unread, the file could not be watched for lines appended while it is replaced.
        log_and_notify(file_error_text(TXT(cant_read), path, watched));
        return true;
    }
    log_and_notify(path_text(TXT(changed_since_read), path));
    return true;
}

namespace {

// What another program appended to the old list while `out` replaced it, as it is kept
// (keep_appended_lines); empty when it gained nothing, and when the look failed or
// found the old list written over, which is reported.
std::string appended_to_old(dos::ReplaceFile& out, std::string_view path, AreaFileForm form) {
    dos::Result<dos::OldFileGain> gain = out.last_look();
    if (!gain) {
        log_and_notify(file_error_text(TXT(cant_read), path, gain.status()));
        return {};
    }
    if (gain->overwritten) {
        log_and_notify(path_text(TXT(changed_while_rewritten), path));
        return {};
    }
    std::string& bytes = gain->appended;
    if (form == AreaFileForm::wme_records) {
        // A record still being written is completed with zeros, so the records after it
        // keep their places.
        const size_t partial = bytes.size() % kWmeRecordSize;
        if (partial != 0) bytes.append(kWmeRecordSize - partial, '\0');
    } else {
        // A DOS program ends the text it writes with a Ctrl-Z, which would hide every
        // line behind it; a line still being written is ended, so that the next one
        // appended does not run into it.
        std::erase(bytes, kCtrlZ);
        if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
    }
    return std::move(bytes);
}

// Appends `bytes` to the list at `path` as they are; a failed write ends the run.
void append_to_list(std::string_view path, const std::string& bytes) {
    if (bytes.empty()) return;
    dos::Status written;
    auto file = dos::DosFile::open(path, "ab", dos::ShareMode::deny_none, dos::LinkRule::refuse);
    if (!file) {
        written = file.status();
    } else if (file->write(bytes.data(), bytes.size()) != bytes.size()) {
        written = file->failure();
    } else {
        written = file->close();
    }
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
}

}  // namespace

void keep_appended_lines(dos::ReplaceFile& out, std::string_view path, AreaFileForm form) {
    append_to_list(path, appended_to_old(out, path, form));
}

// ---- Reading ----

bool open_area_file(AreaPass& pass, AreaFile& file) {
    const MaintCfg& maint = pass.cfg.maint_cfg;
    const AreaEntry& area = pass.area;
    close_area_file(file);
    file.path = area.area_file;
    file.form = pass.board.area_file.form;
    file.area_number = static_cast<uint16_t>(area.number);
    file.next_record = 0;
    file.position = 0;

    // A record that names no area file (a ProBoard area can) leaves nothing to open.
    if (file.path.empty()) {
        logprintf(LogLevel::main, TXT(area_file_unnamed), area.number);
        report_area_skipped(area);
        return false;
    }
    const bool binary = file.form != AreaFileForm::text;
    // A run killed while it rewrote this area file left its temporary file beside it.
    if (!pass.list_only) dos::remove_leftovers_beside(file.path);
    // Only a missing area file is opened for creation: an existing one is read as it
    // is (an append open would drop its closing Ctrl-Z, and fail on a read-only list).
    const bool create =
        !pass.list_only && maint.autocreate_area_file != 0 && !dos::path_exists(file.path);
    auto opened = create ? open_shared(file.path, binary ? "ab+" : "at+",
                                       dos::ShareMode::deny_write, dos::LinkRule::refuse)
                         : open_shared(file.path, binary ? "rb" : "rt", dos::ShareMode::deny_write);
    if (create && opened) {
        log_and_notify(with_host_path(
            format_text(TXT(created_for_area), shown_path(file.path).c_str(), area.number),
            file.path));
    }
    if (!opened) {
        report_cant_open(file.path, opened.status());
        report_area_skipped(area);
        return false;
    }
    file.stream = std::move(opened).take();
    dos::Status ready = file.stream->seek(0);
    file.read = AreaFileRead();
    file.read.stamped = file.stream->stamp(file.read.stamp).ok();
    if (ready && file.form == AreaFileForm::wc3_database)
        ready = index_allfiles(pass.run.allfiles_index, file);
    if (!ready) {
        logtext(LogLevel::main, file_error_text(TXT(cant_read), file.path, ready));
        report_area_skipped(area);
        close_area_file(file);
        return false;
    }
    if (file.form == AreaFileForm::wc3_database) {
        file.allfiles = &pass.run.allfiles_index;
        const auto& records = file.allfiles->records;
        file.next_record = static_cast<size_t>(
            std::lower_bound(records.begin(), records.end(), index_key(file.area_number, 0)) -
            records.begin());
    }
    return true;
}

void report_area_skipped(const AreaEntry& area) {
    logprintf(LogLevel::main, TXT(skipping_area), area.number);
    dos::tone(2000, 30);
}

bool read_area_line(AreaPass& pass, AreaFile& file, std::string& line) {
    file.line_cut = false;
    switch (file.form) {
        case AreaFileForm::wme_records:
            return read_wme_line(file, line);
        case AreaFileForm::wc3_database:
            return read_allfiles_line(pass.cfg, file, line);
        case AreaFileForm::text:
            break;
    }
    return read_text_line(file, line);
}

namespace {

void note_unsafe_byte(AreaFile& file, unsigned line) {
    if (file.read.unsafe_bytes) return;
    file.read.unsafe_bytes = true;
    file.read.unsafe_line = line;
}

// The line of the Ctrl-Z the reading stopped at: the last line read when the Ctrl-Z
// ended it, else the next one.
unsigned ctrl_z_line(AreaFile& file) {
    const int64_t at = file.stream->tell();
    char before = '\n';
    if (at > 0 && !file.stream->read_at(at - 1, &before, 1)) before = '\n';
    return before == '\n' ? file.lines + 1 : file.lines;
}

}  // namespace

bool read_text_line(AreaFile& file, std::string& line) {
    if (!file.stream) return false;
    bool truncated = false;
    if (const dos::LineRead got = file.stream->read_line(line, kAreaLineLen, truncated); !got) {
        if (got.failed()) {
            file.failure = got.failure();
        } else {
            file.read.text_end = file.stream->tell();
            if (file.stream->stopped_before_end()) note_unsafe_byte(file, ctrl_z_line(file));
        }
        return false;
    }
    ++file.lines;
    // The table holds texts up to their first NUL.
    if (file.stream->line_held_nul()) note_unsafe_byte(file, file.lines);
    file.line_cut = truncated;
    if (truncated) logtext(LogLevel::main, path_text(TXT(line_too_long), file.path));
    return true;
}

bool read_wme_line(AreaFile& file, std::string& line) {
    if (!file.stream) return false;
    uint8_t record[kWmeRecordSize] = {};
    const dos::Result<size_t> read = file.stream->read(record, sizeof record);
    if (!read) file.failure = read.status();
    if (read && *read == 0) file.read.text_end = file.stream->tell();
    if (!read || *read == 0) return false;
    ByteView view(record, sizeof record);
    line = view.zero_text(wme::kName, wme::kNameSize);
    std::string text = view.zero_text(wme::kText, wme::kTextSize);
    if (!line.empty()) {
        line += ' ';
        line += text;
    } else if (!text.empty()) {
        line = '+';
        line += text;
    }
    return true;
}

bool read_allfiles_line(const Config& cfg, AreaFile& file, std::string& line) {
    if (!file.stream || !file.allfiles) return false;
    const auto& records = file.allfiles->records;
    uint8_t record[kAllfilesRecordSize];
    ByteView view(record, sizeof record);
    for (;;) {
        if (file.next_record >= records.size()) return false;
        const uint64_t key = records[file.next_record];
        if ((key >> 32) != file.area_number) return false;
        ++file.next_record;
        const int64_t offset = int64_t(key & 0xFFFFFFFFu) * int64_t(kAllfilesRecordSize);
        if (const dos::Status read = file.stream->read_at(offset, record, sizeof record); !read) {
            file.failure = read;
            return false;
        }
        file.position = offset + int64_t(kAllfilesRecordSize);
        // The board marks a record deleted in place; one marked since it was indexed
        // is passed over as well.
        if (view.u32(wc3::kStatus) == 0 && view.u16(wc3::kArea) == file.area_number) break;
    }
    const MaintCfg& maint = cfg.maint_cfg;
    line = view.pascal_text(wc3::kName, wc3::kNameRoom);
    append_format(line, " %c%0*u%c ", maint.left_bracket, maint.counter_len,
                  unsigned{view.u16(wc3::kDownloads)}, maint.right_bracket);
    // The description and the uploader's name are an uploader's text, cleaned here
    // for the line whatever it becomes: a record whose name makes no file line stays
    // a comment, which is taken as it stands.
    std::string description = view.pascal_text(wc3::kDescription, wc3::kDescriptionRoom);
    clean_upload_text(description, LineFeeds::blank);
    line += description;
    std::string uploader = view.pascal_text(wc3::kUploader, wc3::kUploaderRoom);
    clean_upload_text(uploader, LineFeeds::blank);
    if (!uploader.empty()) {
        line += wc3::kUploaderText;
        line += uploader;
    }
    return true;
}

int64_t area_file_position(AreaFile& file) {
    if (!file.stream) return 0;
    if (file.form == AreaFileForm::wc3_database) return file.position;
    const int64_t position = file.stream->tell();
    return position < 0 ? 0 : position;
}

int64_t area_file_size(AreaFile& file) {
    if (!file.stream) return 0;
    const int64_t size = file.stream->size();
    return size < 0 ? 0 : size;
}

void close_area_file(AreaFile& file) {
    // A missing area file is created empty.
    if (file.stream) dos::set_aside(file.stream->close(), "nothing is written through it");
    file.stream.reset();
}

// ---- Writing ----

std::string extra_area_file_name(const AreaPass& pass) {
    const MaintCfg& maint = pass.cfg.maint_cfg;
    const AreaEntry& area = pass.area;
    const std::string number = std::to_string(area.number);
    std::string name;
    switch (pass.board.extra_area_file.naming) {
        case AreaFileNaming::download_dir:
            name = area.download_dir + "files.bbs";
            break;
        case AreaFileNaming::numbered_list:
            name = maint.extra_filespec_name != 0 ? maint.extra_list_path + "files." + number
                                                  : area.download_dir + "files.bbs";
            break;
        case AreaFileNaming::numbered_records:
            name = maint.extra_list_path + "filearea." + number;
            break;
        case AreaFileNaming::as_listed:
            return {};
    }
    if (name.size() > kPathLen) {
        logprintf(LogLevel::main, TXT(list_path_too_long), name.c_str());
        return {};
    }
    return name;
}

AreaWrite update_area_file(AreaPass& pass) {
    if (pass.area_file_read.unsafe_bytes) {
        log_and_notify(path_text(TXT(not_rewritten_unsafe), pass.area.area_file));
        return AreaWrite::left_alone;
    }
    logprintf(LogLevel::screen, "%s", TXT(updating_listfile));
    return write_area_file(pass, pass.area.area_file, pass.board.area_file, kWriteAreaFile);
}

namespace {

// Whether `name` is the area file `area_file` itself: the same DOS name, the same host
// path as DOS names are matched (ignoring case), or one file reached by another
// spelling, drive or link.
bool names_area_file(const std::string& name, const std::string& area_file) {
    if (equal_ignore_case(name, area_file)) return true;
    std::string host_name, host_area_file;
    if (dos::to_host_path(name, host_name) && dos::to_host_path(area_file, host_area_file) &&
        equal_ignore_case(host_name, host_area_file))
        return true;
    return dos::same_file(name, area_file);
}

}  // namespace

void write_extra_area_file(AreaPass& pass) {
    const std::string name = extra_area_file_name(pass);
    if (name.empty()) return;
    // The area file keeps what its own write gave it; the sysop learns once a run that
    // EXTRAAREAFILETYPE names it.
    if (names_area_file(name, pass.area.area_file)) {
        if (!pass.run.extra_over_area_file_reported) {
            pass.run.extra_over_area_file_reported = true;
            log_and_notify(with_host_path(
                format_text(TXT(extra_is_area_file), pass.area.number, shown_path(name).c_str()),
                name));
        }
        return;
    }
    index_all_entries(pass);
    logprintf(LogLevel::screen, "%s", TXT(creating_special_listfile));
    dos::set_aside(write_area_file(pass, name, pass.board.extra_area_file, kWriteExtraFile),
                   "a failure is reported by the write, and the area goes on");
}

AreaWrite write_area_file(AreaPass& pass, std::string_view path, const AreaFileKind& kind,
                          int mode) {
    switch (kind.form) {
        case AreaFileForm::wme_records:
            return write_wme_area_file(pass, path, kind.layout, mode);
        case AreaFileForm::wc3_database:
            return AreaWrite::written;  // the file database belongs to the board program
        case AreaFileForm::text:
            break;
    }
    return write_text_area_file(pass, path, kind.layout, mode);
}

namespace {

// One writing of an area file: the first, or the second, which `again` tells of.
struct Writing {
    const ListedMeanwhile* again = nullptr;
    // The first writing: lines appended meanwhile that list files the run added, kept
    // for the second instead of appended.
    ListedMeanwhile listed;
    bool committed = false;  // the new file is in place
};

// The files the run added (kFlagAdded) that lines another program appended (`bytes`,
// in the area file's form) list, each once: the text form's file lines, the WME form's
// records with a name. Continuation lines and records list none.
std::vector<std::string> added_files_listed(AreaPass& pass, std::string_view bytes,
                                            AreaFileForm form) {
    const FileTable& table = pass.table();
    std::vector<std::string> names;
    auto take = [&](std::string_view line) {
        const size_t name_end = line_word_end(line);
        if (!is_file_line(line, name_end)) return;
        const std::string name = upper_copy(line.substr(0, name_end));
        if (std::find(names.begin(), names.end(), name) != names.end()) return;
        for (int k = 0; k < table.count; ++k) {
            const FileEntry& entry = table.file[k];
            if (!entry.is_comment() && (entry.flags & kFlagAdded) != 0 && name == entry.name) {
                names.push_back(name);
                return;
            }
        }
    };
    if (form == AreaFileForm::wme_records) {
        for (size_t at = 0; at + kWmeRecordSize <= bytes.size(); at += kWmeRecordSize) {
            // The record reads as its name, a blank and its text: the name is the line's
            // first word.
            const ByteView record(bytes.substr(at, kWmeRecordSize));
            const std::string name = record.zero_text(wme::kName, wme::kNameSize);
            if (!name.empty()) take(name);
        }
        return names;
    }
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        take(line);
        at = end + 1;
    }
    return names;
}

// The other program's lines behind the table's in a second writing, as they came: in
// the text form their CR LF line ends go through the stream as the line feeds it writes
// as CR LF. A failed write ends the run.
void write_listed_meanwhile(dos::DosFile& file, std::string_view path, AreaFileForm form,
                            std::string_view bytes) {
    dos::Status written;
    if (form == AreaFileForm::wme_records) {
        if (file.write(bytes.data(), bytes.size()) != bytes.size()) written = file.failure();
    } else {
        std::string text;
        text.reserve(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
            text += bytes[i];
        }
        written = file.write_text(text);
    }
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
}

// Puts a written area file in the place of the old one (a second writing first ends
// with the lines the first one kept), with the lines another program appended to the
// old one meanwhile. When a first writing of the area file finds among them lines of
// files the run added, it keeps them in `writing` for a second writing instead. The
// texts of the area that were cut as it was read are now cut in a file, and reported.
AreaWrite put_in_place(AreaPass& pass, dos::ReplaceFile& out, std::string_view path,
                       AreaFileForm form, int mode, Writing& writing) {
    if (writing.again != nullptr)
        write_listed_meanwhile(out.file(), path, form, writing.again->appended);
    if (const dos::Status committed = out.commit(); !committed)
        end_run_file(ExitLevel::error, TXT(cant_write), path, committed);
    writing.committed = true;
    std::string appended = appended_to_old(out, path, form);
    dos::FileStamp written;
    std::vector<std::string> names;
    if (mode == kWriteAreaFile && writing.again == nullptr && !appended.empty() &&
        out.written_stamp(written))
        names = added_files_listed(pass, appended, form);
    if (names.empty()) {
        append_to_list(path, appended);
    } else {
        writing.listed.names = std::move(names);
        writing.listed.appended = std::move(appended);
        writing.listed.written.stamp = written;
        writing.listed.written.stamped = true;
        writing.listed.written.text_end = int64_t(written.size);
    }
    if (writing.again == nullptr) pass.run.description_cuts.area_file_written(pass.area);
    return AreaWrite::written;
}

// Writes the area file through `write` (one writing in its form) and, when lines another
// program appended while it was replaced list files this run added, once more: without
// the run's lines of those files, the appended lines behind the table's, through a
// replace with its own check and its own last look. A board program that goes on
// appending has its later lines appended as they come. Where the second writing does not
// take the file's place, the lines are appended to the first one's.
template <typename Write>
AreaWrite write_keeping_appended_lines(std::string_view path, Write write) {
    Writing first;
    const AreaWrite written = write(first);
    if (first.listed.names.empty()) return written;
    Writing second;
    second.again = &first.listed;
    AreaWrite again = AreaWrite::failed;
    try {
        again = write(second);
    } catch (const RunEnd&) {
        if (!second.committed) append_to_list(path, first.listed.appended);
        throw;
    }
    if (again != AreaWrite::written) append_to_list(path, first.listed.appended);
    return written;
}

// Opens the replace of an area file and checks it: the area file of the area in work
// is rewritten only while it is as it was read (a second writing: as the first one
// left it). Null after a failure or a change, which are reported.
std::unique_ptr<dos::ReplaceFile> open_checked(AreaPass& pass, std::string_view path,
                                               AreaFileForm form, int mode,
                                               const Writing& writing, AreaWrite& result) {
    const bool records = form == AreaFileForm::wme_records;
    dos::OpenedReplacement out = open_replace_shared(path, records ? "wb" : "wt");
    if (!out) {
        report_cant_open(records ? shown_lowname(path) : std::string(path), out.status());
        result = AreaWrite::failed;
        return nullptr;
    }
    const ListRead& read =
        writing.again != nullptr ? writing.again->written : pass.area_file_read;
    if (mode == kWriteAreaFile && changed_since_read(*out, path, read)) {
        result = AreaWrite::left_alone;
        return nullptr;
    }
    return std::move(out).take();
}

AreaWrite write_text_once(AreaPass& pass, std::string_view path, const AreaFileLayout& layout,
                          int mode, Writing& writing) {
    const Config& cfg = pass.cfg;
    const MaintCfg& maint = cfg.maint_cfg;
    index_all_entries(pass, writing.again);
    // The board reads its area file while we write, so the new one is written beside
    // it and renamed over it once complete.
    AreaWrite result = AreaWrite::written;
    const std::unique_ptr<dos::ReplaceFile> out =
        open_checked(pass, path, AreaFileForm::text, mode, writing, result);
    if (!out) return result;
    // The backup keeps the area file as the run found it.
    if (maint.backup_area_file != 0 && mode == kWriteAreaFile && writing.again == nullptr)
        back_up_area_file(pass, *out);
    AreaSection section{
        cfg, pass.area, pass.table(), pass.index, int32_t{pass.run.today_day}, pass.buffers};
    section.cuts = &pass.run.description_cuts;
    write_area_section(out->file(), path, maint.output,
                       area_file_form(cfg, pass.board, layout, pass.area), section);
    return put_in_place(pass, *out, path, AreaFileForm::text, mode, writing);
}

AreaWrite write_wme_once(AreaPass& pass, std::string_view path, const AreaFileLayout& layout,
                         int mode, Writing& writing) {
    const Config& cfg = pass.cfg;
    const MaintCfg& maint = cfg.maint_cfg;
    const FileTable& table = pass.table();
    index_file_entries(pass, writing.again);
    sort_filelists(pass.index, maint.output.order, maint.output.reverse,
                   int32_t{pass.run.today_day}, cfg.list_cfg.max_days);

    AreaWrite result = AreaWrite::written;
    const std::unique_ptr<dos::ReplaceFile> out =
        open_checked(pass, path, AreaFileForm::wme_records, mode, writing, result);
    if (!out) return result;
    dos::DosFile& file = out->file();
    uint8_t record[kWmeRecordSize];
    auto write_record = [&] {
        if (file.write(record, sizeof record) != sizeof record) {
            end_run_file(ExitLevel::error, TXT(cant_write), path, file.failure());
        }
    };
    std::string& line = pass.buffers.line;
    std::string& wrapped = pass.buffers.wrapped;
    std::string& text = pass.buffers.text;
    const LineForm form = area_file_form(cfg, pass.board, layout, pass.area);
    for (const FileEntry* entry : pass.index) {
        if (entry == nullptr) break;
        line.assign(table.filedescr(*entry));
        if (line.size() > kLineBufferSize - 1) line.resize(kLineBufferSize - 1);
        cut_at_mark(line, layout.format.eol_mark, kLineBufferSize);
        const bool keep = maint.keep_diz != 0 && (entry->flags & kFlagDescrFromArchive) != 0;
        if (!wrap_description(wrapped, line, form, keep))
            pass.run.description_cuts.written_cut(pass.area, entry->name);

        std::memset(record, 0, sizeof record);
        std::memcpy(record + wme::kName, entry->name,
                    std::min(std::strlen(entry->name), wme::kNameSize - 1));
        bool written = false;
        std::string_view rest(wrapped);
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            std::string_view one = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (one.empty()) continue;
            text.assign(one.substr(0, wme::kTextLen));
            trim(text);
            std::memcpy(record + wme::kText, text.data(), text.size());
            write_record();
            written = true;
            std::memset(record, 0, sizeof record);
        }
        if (!written) write_record();
    }
    return put_in_place(pass, *out, path, AreaFileForm::wme_records, mode, writing);
}

}  // namespace

AreaWrite write_text_area_file(AreaPass& pass, std::string_view path, const AreaFileLayout& layout,
                               int mode) {
    return write_keeping_appended_lines(path, [&](Writing& writing) {
        return write_text_once(pass, path, layout, mode, writing);
    });
}

AreaWrite write_wme_area_file(AreaPass& pass, std::string_view path, const AreaFileLayout& layout,
                              int mode) {
    return write_keeping_appended_lines(path, [&](Writing& writing) {
        return write_wme_once(pass, path, layout, mode, writing);
    });
}

dos::OpenedReplacement open_replace_shared(std::string_view path, const char* mode) {
    // Another node holds the old file: wait as for any shared file.
    return retry_while_locked(path, [&] { return dos::ReplaceFile::open(path, mode); });
}

}  // namespace kavrin
