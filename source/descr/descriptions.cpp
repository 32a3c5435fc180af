// Descriptions of an area's files and the area's DESCRIPT.ION.
#include "descr/descriptions.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "descr/childcmd.h"
#include "descr/graphinfo.h"
#include "filebase/areafile.h"
#include "filebase/fileline.h"
#include "files/workdir.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/charconvert.h"
#include "text/decimal.h"
#include "text/descrmark.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/uploadtext.h"
#include "text/valuescan.h"

namespace kavrin {

namespace {

constexpr char kDescriptIon[] = "descript.ion";
constexpr size_t kArchiveTextLen = 1012;  // characters taken from an archive's file
constexpr size_t kDescriptTextLen = 120;  // description of a DESCRIPT.ION line the run writes
constexpr size_t kLoggedLineLen = 80;     // first line of an archive's text, logged
// DESCRIPT.ION lines are read whole for a rewrite: the lines of other files keep
// their text as it stood.
constexpr size_t kWholeLine = std::string::npos;
constexpr int kUseFileIdNo = 0;
constexpr int kUseFileIdAlways = 2;
constexpr int kAutoWrapSmart = 2;

std::string descript_ion_path(const AreaPass& pass) {
    return pass.area.download_dir + kDescriptIon;
}

// Appends `more` to `text` up to `room` characters; false when some of it was left out.
bool append_bounded(std::string& text, std::string_view more, size_t room) {
    const size_t free = text.size() < room ? room - text.size() : 0;
    text.append(more.substr(0, free));
    return more.size() <= free;
}

// The text of an appended DESCRIPT.ION line: the description's first line, at most
// 120 characters, trimmed, without its download counter.
std::string descript_text(const Config& cfg, std::string_view description) {
    std::string text(description.substr(0, description.find('\n')));
    if (text.size() > kDescriptTextLen) text.resize(kDescriptTextLen);
    trim(text);
    const MaintCfg& maint = cfg.maint_cfg;
    if (!text.empty() && text[0] == maint.left_bracket) {
        const size_t right = text.find(maint.right_bracket);
        if (right != std::string::npos) text.erase(0, std::min(text.size(), right + 2));
    }
    return text;
}

// DESCRIPT.ION is neither looked up nor changed any more for the area in work.
void stop_using_descript_ion(AreaStreams& streams) {
    streams.descript_open = false;
    streams.descript_update = false;
    streams.descript_ion.reset();
    streams.descript_lines.forget();
}

// DESCRIPT.ION is written only as a regular file of its own, never through a link
// (which could point anywhere an uploader or another user chose) nor into a FIFO:
// anything else is refused with 5.
dos::Status check_plain_file(std::string_view path) {
    dos::FileStatus status;
    if (!dos::file_status(path, status, true)) return {};  // not there: created
    if (status.is_regular && !status.is_symlink) return {};
    return dos::DosError::access_denied;
}

// The area's DESCRIPT.ION or the comment list, read on its first use. A DESCRIPT.ION
// that cannot be read to its end is used no more and passes the area over (null); a
// comment list ends the run, as when it cannot be opened.
DescriptionList* loaded_list(AreaPass& pass, AreaStreams& streams, bool descript) {
    DescriptionList& list = descript ? streams.descript_lines : streams.comment_lines;
    if (list.loaded()) return &list;
    dos::DosFile& file = descript ? *streams.descript_ion : *streams.comment_list;
    const std::string_view label = descript ? kDescriptIon : "";
    if (const dos::Status loaded = list.load(file, label, !descript); !loaded) {
        if (!descript)
            end_run_file(ExitLevel::error, TXT(cant_read), pass.cfg.rule_files.comment_list,
                         loaded);
        area_read_failed(pass, descript_ion_path(pass), loaded);
        stop_using_descript_ion(streams);
        return nullptr;
    }
    return &list;
}

bool description_from_list(AreaPass& pass, AreaStreams& streams, bool descript,
                           std::string_view path, FileEntry& entry, std::string& text,
                           size_t room) {
    const DescriptionList* list = loaded_list(pass, streams, descript);
    if (list == nullptr) return false;
    const DescriptionList::Line* line = list->find(entry.name);
    if (line == nullptr || line->description.empty()) return false;
    if (!append_bounded(text, line->description, room) || line->cut)
        pass.run.description_cuts.description_cut(entry.name);
    const std::string name = lowname(entry.name);
    const std::string list_name(name_of_path(path));
    report_change(LogLevel::detail, TXT(description_added), list_name.c_str(), name.c_str(),
                  text.c_str());
    if (streams.descript_open && pass.cfg.maint_cfg.update_4dos_descr != 0) {
        descript_ion_append(pass, streams, entry, text);
    }
    pass.area.unchanged = false;
    return true;
}

// The archive's work directory, removed with everything an unpacker put in it (links
// unlinked, never followed) however the lookup ends.
class ExtractionDir {
  public:
    explicit ExtractionDir(std::string dir) : dir_(std::move(dir)) {}
    ~ExtractionDir() {
        const std::string bare = dir_.substr(0, dir_.size() - 1);
        // What could not be removed inside is reported by the removal, and keeps the
        // directory.
        if (!delete_tree(bare, true)) return;
        if (const dos::Status removed = dos::remove_directory(bare); !removed)
            logtext(LogLevel::main, file_error_text(TXT(unable_remove), bare, removed));
    }
    const std::string& path() const { return dir_; }
    ExtractionDir(const ExtractionDir&) = delete;
    ExtractionDir& operator=(const ExtractionDir&) = delete;

  private:
    std::string dir_;
};

const unpack_cmd_entry* unpack_command_for(const Config& cfg, std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    for (const unpack_cmd_entry& command : cfg.unpack_cmd) {
        if (equal_ignore_case(command.extension, extension)) return &command;
    }
    return nullptr;
}

// The host form of a DOS path for a child's arguments; empty when it has none.
std::string host_path_of(std::string_view dos_path) {
    std::string host;
    if (!dos::to_host_path(dos_path, host)) return {};
    return host;
}

// A description source of a file (its picture, its archive, the description file the
// unpacker left) that could not be opened or read gives nothing: the failure is
// reported with the file and the system's text, and ends the run with level 2 once
// every area is done.
void source_unread(AreaPass& pass, const char* format, std::string_view path,
                   const dos::Status& failure) {
    logtext(LogLevel::main, file_error_text(format, path, failure));
    ++pass.run.sources_unread;
}

// Reads the description file: at most 1012 characters and `room`, cleaned of line
// breaks inside its lines and of terminal commands; `cut` tells that text was left out
// for the limit (the white space at the file's end aside). A file that cannot be
// opened or read to its end gives nothing, not what was read before the failure.
bool read_archive_text(AreaPass& pass, const std::string& path, size_t room, ArchiveText& got) {
    const MaintCfg& maint = pass.cfg.maint_cfg;
    auto file = dos::DosFile::open(path, "rt", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    if (!file) {
        // A link is left alone, as it was meant to be: no failure of the run.
        if (file.link_refused()) {
            logtext(LogLevel::main, file_error_text(TXT(cant_open), path, file.status()));
        } else {
            source_unread(pass, TXT(cant_open), path, file.status());
        }
        return false;
    }
    std::string text;
    const size_t limit = std::min(kArchiveTextLen, room);
    const bool join = maint.auto_wrap == kAutoWrapSmart && maint.keep_diz == 0;
    bool cut = false;
    // Past the limit the file is read on only while it holds white space.
    while (!cut) {
        const int c = file->get_char();
        if (c == EOF) break;
        char converted[4] = {static_cast<char>(c)};
        size_t n = 1;
        if (join && c == '\n') {
            converted[0] = ' ';
        } else if (maint.strip_hi_ascii != kConvertNone) {
            n = size_t(convert_char(converted, static_cast<uint8_t>(c), maint.strip_hi_ascii));
        }
        const std::string_view one(converted, n);
        const size_t kept = text.size();
        append_bounded(text, one, limit);
        const std::string_view left = one.substr(text.size() - kept);
        cut = std::any_of(left.begin(), left.end(), [](char l) { return !is_white(l); });
    }
    if (file->error()) {
        source_unread(pass, TXT(cant_read), path, file->failure());
        return false;
    }
    dos::set_aside(file->close(), "only read");
    clean_upload_text(text, LineFeeds::keep);
    // The file's last line end would be an empty line of the description.
    rtrim(text);
    got.text = std::move(text);
    got.cut = cut;
    return true;
}

// An unpacker that failed leaves the file without its archive's description: the
// log and the notify log say which file, and why.
void report_unpack_failure(const AreaPass& pass, const std::string& name,
                           const dos::Result<dos::ChildEnd>& ran) {
    std::string why;
    if (!ran) {
        why = dos::error_text(ran.number());
    } else if (ran->signalled()) {
        why = format_text(TXT(repacker_signalled), ran->signal);
    } else {
        why = format_text(TXT(unpacker_level), ran->level);
    }
    trim(why);
    log_and_notify(format_text(TXT(unable_unpack), name.c_str(), pass.area.number, why.c_str()));
}

// Runs the unpacker on `archive` (the file `name`, lower case) and reads the
// description file it left. Nothing when the unpacker could not be asked (its command
// does not fit); else what the archive gave, its failure reported: an archive or a
// description file that cannot be opened or read gives no text.
std::optional<ArchiveText> unpack_archive(AreaPass& pass, const std::string& archive,
                                          const std::string& name, const unpack_cmd_entry& command,
                                          size_t room) {
    ArchiveText got;
    // An upload the run may not read is told by its own error, not by what an
    // unpacker makes of it.
    if (const dos::Status readable =
            dos::DosFile::open(archive, "rb", dos::ShareMode::deny_none, dos::LinkRule::refuse)
                .status();
        !readable) {
        source_unread(pass, TXT(cant_open), archive, readable);
        return got;
    }
    const dos::Result<std::string> made = make_temp_dir(pass.run.work_dir);
    if (!made) return std::nullopt;
    const std::string& dir = *made;
    ExtractionDir work(dir);

    CommandValues values;
    values.archive = host_path_of(archive);
    values.temppath = host_path_of(dir);
    if (!values.temppath.empty() && values.temppath.back() != '/') values.temppath += '/';
    for (std::string& file : split_list(pass.cfg.maint_cfg.descr_file_name))
        values.descrfiles.push_back(file);
    const FilledCommand filled = fill_command(command.command, values);
    // A command with a value cut to fit would work on another file or directory.
    if (filled.too_long || values.archive.empty() || values.temppath.empty() ||
        filled.argv.empty()) {
        logprintf(LogLevel::main, TXT(command_too_long), name.c_str());
        return std::nullopt;
    }
    const dos::Result<dos::ChildEnd> ran = run_command(filled.argv);
    if (!ran || ran->level != 0) {
        report_unpack_failure(pass, name, ran);
        return got;
    }
    // The first named file the unpacker left; a link or anything but a regular file
    // (an archive can hold them) is never read.
    for (const std::string& file : values.descrfiles) {
        dos::FileStatus st;
        if (!dos::file_status(work.path() + file, st, true)) continue;
        if (read_archive_text(pass, work.path() + file, room, got)) got.file_name = file;
        break;
    }
    return got;
}

bool description_from_archive(AreaPass& pass, AreaStreams& streams, FileEntry& entry,
                              std::string& text, size_t room) {
    const Config& cfg = pass.cfg;
    const MaintCfg& maint = cfg.maint_cfg;
    if (maint.use_file_id == kUseFileIdNo || cfg.unpack_cmd.empty() ||
        maint.descr_file_name.empty()) {
        return false;
    }
    const std::string name = lowname(entry.name);
    // The file the entry was judged by; a link is never unpacked, whatever it points at.
    const std::string archive = judged_file(pass, entry.name).path;
    dos::FileStatus status;
    if (archive.size() > kPathLen || !dos::file_status(archive, status, true) ||
        !status.is_regular || status.is_symlink) {
        return false;
    }
    const unpack_cmd_entry* command = unpack_command_for(cfg, entry.name);
    if (command == nullptr) return false;

    // An archive is unpacked once a run: a later pass takes what it gave, which was
    // reported then.
    const ArchiveText* known = pass.run.archive_texts.find(archive);
    const bool fresh = known == nullptr;
    if (fresh) {
        std::optional<ArchiveText> got = unpack_archive(pass, archive, name, *command, room);
        if (!got) return false;
        pass.run.archive_texts.keep(archive, std::move(*got));
        known = pass.run.archive_texts.find(archive);
    }
    if (known->file_name.empty()) return false;
    text = known->text;
    if (known->cut || text.size() > room) {
        if (text.size() > room) text.resize(room);
        pass.run.description_cuts.description_cut(entry.name);
    }

    if (fresh) {
        const std::string first = text.substr(0, std::min(text.find('\n'), kLoggedLineLen));
        report_change(LogLevel::detail, TXT(description_added), known->file_name.c_str(),
                      name.c_str(), first.c_str());
    }
    if (streams.descript_open && maint.update_4dos_descr != 0) {
        descript_ion_append(pass, streams, entry, text);
    }
    entry.flags |= kFlagDescrFromArchive;
    pass.area.unchanged = false;
    return true;
}

void add_graphics_info(AreaPass& pass, AreaStreams& streams, FileEntry& entry, std::string& text,
                       size_t room) {
    if (not_graphics_file(entry.name)) return;
    const size_t paren = text.find('(');
    if (paren != std::string::npos && to_long(std::string_view(text).substr(paren + 1)) != 0) {
        return;  // the info is there already
    }
    GraphicsInfo info;
    const std::string path = judged_file(pass, entry.name).path;
    const dos::Result<bool> found = graphics_info(path, info);
    if (!found) source_unread(pass, TXT(cant_read), path, found.status());
    if (!found || !*found) return;
    const std::string info_text = graphics_info_text(info);
    const std::string name = lowname(entry.name);
    report_change(LogLevel::detail, TXT(graphics_info_added), name.c_str(), info_text.c_str(),
                  pass.area.number);
    text.insert(0, info_text);
    if (text.size() > room) {
        text.resize(room);
        pass.run.description_cuts.description_cut(entry.name);
    }
    pass.area.unchanged = false;
    if (streams.descript_open && pass.cfg.maint_cfg.update_4dos_descr != 0) {
        descript_ion_append(pass, streams, entry, text);
    }
}

// One line of DESCRIPT.ION as a rewrite writes it: the name upper-cased, a blank and
// the description as it stood.
struct RewriteLine {
    std::string name;
    std::string description;
};

RewriteLine rewrite_line(std::string line) {
    trim(line);
    const size_t blank = line.find(' ');
    RewriteLine out;
    out.name = upper_copy(line.substr(0, blank));
    if (blank != std::string::npos) out.description = line.substr(blank + 1);
    return out;
}

// Reads DESCRIPT.ION from its start to its end into `lines`, each line as a rewrite
// writes it, and notes in `read` the file as it was read. Fails when the file could not
// be read to its end.
dos::Status read_rewrite_lines(dos::DosFile& file, std::vector<RewriteLine>& lines,
                               ListRead& read) {
    read = ListRead();
    if (const dos::Status at = file.seek(0); !at) return at;
    read.stamped = file.stamp(read.stamp).ok();
    std::string line;
    bool truncated = false;
    for (;;) {
        const dos::LineRead got = file.read_line(line, kWholeLine, truncated);
        if (got.failed()) return got.failure();
        if (!got) break;
        lines.push_back(rewrite_line(line));
    }
    read.text_end = file.tell();
    return {};
}

void write_rewrite_line(dos::DosFile& file, const std::string& path, const RewriteLine& line) {
    if (file.printf("%s %s\n", line.name.c_str(), line.description.c_str()) < 0 || file.error()) {
        end_run_file(ExitLevel::error, TXT(cant_write), path, file.failure());
    }
}

std::unique_ptr<dos::ReplaceFile> open_rewrite(const std::string& path) {
    if (const dos::Status plain = check_plain_file(path); !plain)
        end_run_file(ExitLevel::error, TXT(cant_open), path, plain);
    auto out = dos::ReplaceFile::open(path, "wt");
    if (!out) end_run_file(ExitLevel::error, TXT(cant_open), path, out.status());
    return std::move(out).take();
}

// Puts the rewritten DESCRIPT.ION in place, with the lines another program appended to
// the old one meanwhile.
void commit_rewrite(dos::ReplaceFile& out, const std::string& path) {
    if (const dos::Status committed = out.commit(); !committed) {
        logtext(LogLevel::main, file_error_text(TXT(unable_move), path, committed));
        return;
    }
    keep_appended_lines(out, path, AreaFileForm::text);
}

}  // namespace

bool finish_description(AreaPass& pass, AreaStreams& streams, FileEntry& entry,
                        std::string& description, int counter_mode) {
    const MaintCfg& maint = pass.cfg.maint_cfg;
    if (description.size() > kDescriptionLen) description.resize(kDescriptionLen);
    trim(description);
    size_t start = 0;
    if (!description.empty() && description[0] == maint.left_bracket) {
        const size_t right = description.find(maint.right_bracket);
        if (right != std::string::npos) {
            const size_t behind = right + 1;
            if (behind == description.size()) {
                description += ' ';
            } else if (description[behind] == ' ') {
                size_t blanks = behind + 1;
                while (blanks < description.size() && description[blanks] == ' ') ++blanks;
                description.erase(behind + 1, blanks - behind - 1);
            } else {
                description.insert(behind, 1, ' ');
                if (description.size() > kDescriptionLen) {
                    description.resize(kDescriptionLen);
                    pass.run.description_cuts.description_cut(entry.name);
                }
            }
            start = std::min(behind + 1, description.size());
        }
    }
    bool found = false;
    if (start == 0) {
        found = find_description(pass, streams, entry, description, kDescriptionLen);
    } else {
        std::string text = description.substr(start);
        description.resize(start);
        found = find_description(pass, streams, entry, text, kDescriptionLen - start);
        description += text;
    }
    // The counter is written without a bound and the description cut after it: a
    // counter that grows cuts the text as a bounded one does, and is seen doing so.
    pass.area.counters.downloads = static_cast<uint16_t>(
        pass.area.counters.downloads +
        dl_counter(description, counter_mode, kKindAreaFile, 0, pass.cfg, pass.board));
    if (description.size() > kDescriptionLen) {
        description.resize(kDescriptionLen);
        pass.run.description_cuts.description_cut(entry.name);
    }
    return found;
}

bool find_description(AreaPass& pass, AreaStreams& streams, FileEntry& entry, std::string& text,
                      size_t room) {
    // An area passed over for a file that could not be read looks for nothing more.
    if (pass.area_unreadable) return false;
    const MaintCfg& maint = pass.cfg.maint_cfg;
    if (text.size() > room) text.resize(room);
    bool archive_tried = false;
    const bool list_only_kept = pass.list_only && maint.update_area_file == 0;
    if (maint.use_file_id == kUseFileIdAlways && !list_only_kept &&
        (entry.flags & kFlagInOldList) == 0) {
        if (description_from_archive(pass, streams, entry, text, room)) return true;
        if (pass.area_unreadable) return false;
        archive_tried = true;
    }
    if (!text.empty() && has_description(text, maint.missing_descr)) {
        if (maint.add_graph_info != 0) add_graphics_info(pass, streams, entry, text, room);
        return true;
    }
    text.clear();
    bool found = false;
    if (streams.descript_open && maint.use_4dos_descr != 0) {
        found = description_from_list(pass, streams, true, kDescriptIon, entry, text, room);
    }
    const std::string& comment_list = pass.cfg.rule_files.comment_list;
    if (!found && !comment_list.empty() && streams.comment_list) {
        found = description_from_list(pass, streams, false, comment_list, entry, text, room);
    }
    if (pass.area_unreadable) return false;
    if (!found && !archive_tried) {
        found = description_from_archive(pass, streams, entry, text, room);
    }
    if (maint.add_graph_info != 0) add_graphics_info(pass, streams, entry, text, room);
    if (found || !text.empty()) return true;
    text = maint.missing_descr.substr(0, room);
    return false;
}

void descript_ion_append(AreaPass& pass, AreaStreams& streams, const FileEntry& entry,
                         std::string_view description) {
    // Nothing of an area passed over for a failed read reaches its DESCRIPT.ION.
    if (!streams.descript_open || !streams.descript_ion || pass.area_unreadable) return;
    DescriptionList* list = loaded_list(pass, streams, true);
    if (list == nullptr || list->has_name(entry.name)) return;
    const std::string path = descript_ion_path(pass);
    const std::string text = descript_text(pass.cfg, description);
    // A text-mode append drops a final Ctrl-Z first: behind one, the line would never
    // be read again and would be appended anew on every run.
    dos::Status written = check_plain_file(path);
    if (written) {
        auto file =
            dos::DosFile::open(path, "at", dos::ShareMode::deny_none, dos::LinkRule::refuse);
        if (!file) {
            written = file.status();
        } else if (file->printf("%s %s\n", lowname(entry.name).c_str(), text.c_str()) < 0) {
            written = file->failure();
        } else {
            written = file->close();
        }
    }
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
    list->add_name(entry.name);
}

dos::Status descript_ion_remove(AreaPass& pass, AreaStreams& streams, std::string_view name) {
    if (!streams.descript_open || !streams.descript_ion) return {};
    const std::string path = descript_ion_path(pass);
    dos::DosFile& old = *streams.descript_ion;
    std::vector<RewriteLine> kept;
    ListRead was_read;
    if (const dos::Status read = read_rewrite_lines(old, kept, was_read); !read) {
        // A file read in part is never written back: it stays as it is.
        stop_using_descript_ion(streams);
        return read;
    }
    const size_t dropped = std::erase_if(
        kept, [name](const RewriteLine& l) { return equal_ignore_case(l.name, name); });
    if (dropped == 0) return {};

    std::unique_ptr<dos::ReplaceFile> out = open_rewrite(path);
    // Changed by another program since it was read, it keeps the line.
    if (changed_since_read(*out, path, was_read)) return {};
    for (const RewriteLine& l : kept) write_rewrite_line(out->file(), path, l);
    streams.descript_ion.reset();
    commit_rewrite(*out, path);
    streams.descript_lines.forget();
    // Appends go through their own opens, so this stream takes no lock.
    auto reopened =
        dos::DosFile::open(path, "rt+", dos::ShareMode::deny_none, dos::LinkRule::refuse);
    if (!reopened) end_run_file(ExitLevel::error, TXT(cant_open), path, reopened.status());
    streams.descript_ion = std::move(reopened).take();
    return {};
}

void rename_descript_entry(AreaPass& pass, std::string_view old_name, std::string_view new_name,
                           std::string_view description) {
    const std::string path = descript_ion_path(pass);
    auto opened = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!opened) end_run_file(ExitLevel::error, TXT(cant_open), path, opened.status());
    std::unique_ptr<dos::DosFile> old = std::move(opened).take();
    std::vector<RewriteLine> lines;
    ListRead was_read;
    // A file read in part is never written back: the run ends as when it cannot be
    // opened.
    if (const dos::Status read = read_rewrite_lines(*old, lines, was_read); !read)
        end_run_file(ExitLevel::error, TXT(cant_read), path, read);
    const auto is_old = [old_name](const RewriteLine& l) {
        return equal_ignore_case(l.name, old_name);
    };
    const auto first = std::find_if(lines.begin(), lines.end(), is_old);
    const bool renamed = first != lines.end();
    if (renamed) {
        first->name = upper_copy(new_name);
        lines.erase(std::remove_if(first + 1, lines.end(), is_old), lines.end());
    }
    if (!renamed && has_description(description, pass.cfg.maint_cfg.missing_descr)) {
        lines.push_back({upper_copy(new_name),
                         descript_text(pass.cfg, description).substr(0, kDescriptTextLen)});
    }
    old.reset();  // its lock would keep the replacement from locking the file
    std::unique_ptr<dos::ReplaceFile> out = open_rewrite(path);
    // Changed by another program since it was read, it keeps the old name's line.
    if (changed_since_read(*out, path, was_read)) return;
    for (const RewriteLine& l : lines) write_rewrite_line(out->file(), path, l);
    commit_rewrite(*out, path);
}

}  // namespace kavrin
