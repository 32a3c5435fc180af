// Adding new files to the file table of an area.
#include "maint/addfiles.h"

#include <ctime>
#include <string>
#include <unordered_set>

#include "descr/descriptions.h"
#include "filebase/fileline.h"
#include "files/wildcard.h"
#include "platform/clock.h"
#include "platform/dirscan.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "text/dospath.h"
#include "text/termbytes.h"
#include "text/textcase.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {

namespace {

constexpr char kIgnoreLabel[] = "IGNOREFILE";

bool ignored(const std::vector<std::string>& patterns, std::string_view name) {
    for (const std::string& pattern : patterns) {
        if (match_name(pattern, name, kIgnoreLabel) == 1) return true;
    }
    return false;
}

// What the search for new files sees: plain files with DOS names. Hidden files (the
// DESCRIPT.ION among them, and the program's work files) and directories never; other
// entries (a long name, a name with blanks, a link to nothing) are uploads it passes
// over.
enum class Seen { file, invisible, not_dos_name, not_plain_file };

Seen seen_as(const dos::DirEntry& entry) {
    if ((entry.attributes & (dos::kAttrDirectory | dos::kAttrHidden)) != 0) return Seen::invisible;
    if (dos::is_hidden_name(lower_copy(entry.name))) return Seen::invisible;
    if (entry.dos_name) return Seen::file;
    return dos::is_dos_83_name(entry.name) ? Seen::not_plain_file : Seen::not_dos_name;
}

// The path of a file of the area's directory under its name on disk, as a report
// names it.
std::string path_on_disk(const AreaPass& pass, const dos::DirEntry& found) {
    return pass.area.download_dir + found.name;
}

// A report of an upload the run passes over, whose text names `path` (the file as it
// lies on disk), with the host path beside it: in the log and the notify log, where the
// sysop of a run from cron looks for it. The name may hold any byte but the slash.
void report_passed_over(std::string text, std::string_view path) {
    text = with_host_path(std::move(text), path);
    show_in_caret_form(text, kNameShows);
    log_and_notify(text);
}

// The names of the files the table lists (comments left out).
std::unordered_set<std::string> listed_names(const FileTable& table) {
    std::unordered_set<std::string> names;
    for (int i = 0; i < table.count; ++i) {
        if (!table.file[i].is_comment()) names.insert(table.file[i].name);
    }
    return names;
}

// Reports an entry of the directory that the search for new files cannot take.
void report_unseen(const AreaPass& pass, const dos::DirEntry& found, Seen seen) {
    const std::string path = path_on_disk(pass, found);
    const std::string shown = shown_path(path);
    const unsigned number = pass.area.number;
    report_passed_over(seen == Seen::not_dos_name
                           ? format_text(TXT(no_dos_name_passed_over), shown.c_str(), number)
                           : format_text(TXT(not_plain_file_passed_over), shown.c_str(), number),
                       path);
}

}  // namespace

void add_new_files(AreaPass& pass, AreaStreams& streams, AreaDirectory& directory,
                   int counter_mode) {
    const Config& cfg = pass.cfg;
    AreaEntry& area = pass.area;
    FileTable& table = pass.table();
    if (!directory.listed()) directory.list(area.download_dir);

    std::unordered_set<std::string> listed = listed_names(table);
    const std::vector<std::string> patterns = split_list(cfg.maint_cfg.ignore_file);

    for (size_t k = 0; k < directory.size(); ++k) {
        const dos::DirEntry& found = directory.at(k);
        const Seen seen = seen_as(found);
        if (seen == Seen::invisible) continue;
        const std::string name = upper_copy(found.name);
        if (seen == Seen::file && listed.count(name) != 0) continue;
        if (ignored(patterns, name)) continue;
        if (seen != Seen::file) {
            report_unseen(pass, found, seen);
            continue;
        }
        if (name[0] == '-') {
            const std::string path = path_on_disk(pass, found);
            report_passed_over(format_text(TXT(dash_name_passed_over), shown_path(path).c_str(),
                                           area.number),
                               path);
            continue;
        }

        check_table_room(pass, table.count);
        FileEntry& entry = table.file[table.count];
        const uint16_t descr = entry.descr;  // where its text begins
        entry = FileEntry();
        entry.descr = descr;
        name.copy(entry.name, kNameLen);
        entry.size = found.size;
        entry.mtime = found.mtime;
        entry.tm = to_dos_tm(dos::local_time(found.mtime));
        entry.flags = static_cast<uint16_t>(pass.run.old_flags(entry.name) | kFlagAdded);
        listed.insert(name);
        report_change(LogLevel::main, TXT(file_added), lowname(name).c_str(), area.number);

        std::string text;
        find_description(pass, streams, entry, text, kDescriptionLen);
        // A file of the area that could not be read ends the adding: the area is passed
        // over.
        if (pass.area_unreadable) break;
        dl_counter(text, counter_mode, kKindAreaFile, kDescriptionLen + 1, cfg, pass.board);
        store_description(pass, table.count, text);
        ++table.count;

        area.counters.size += entry.size;
        ++area.counters.files;
        ++area.counters.rated;
        ++area.counters.added;
        area.unchanged = false;
        if (cfg.system_cfg.text_window != 0) {
            RunTotals shown = pass.run.totals;
            shown.added += area.counters.added;
            pass.progress().files_added(area, shown);
        }
    }
}

HeldAdditions::HeldAdditions(AreaPass& pass) : pass_(pass) {
    hold_output();
}

HeldAdditions::~HeldAdditions() {
    if (open_) release_output(false);
}

void HeldAdditions::stand() {
    if (!open_) return;
    open_ = false;
    pass_.run.totals.added += pass_.area.counters.added;
    release_output(true);
}

void report_case_twins(AreaPass& pass) {
    const AreaDirectory& directory = pass.directory;
    const FileTable& table = pass.table();
    // Almost every directory has no two names that differ only in case: it is told
    // as it is listed, and then there is nothing to look for.
    if (!directory.listed() || !directory.has_case_twins()) return;
    const std::unordered_set<std::string> names = listed_names(table);
    for (size_t k = 0; k < directory.size(); ++k) {
        const dos::DirEntry& found = directory.at(k);
        if (seen_as(found) != Seen::file) continue;
        const std::string name = upper_copy(found.name);
        if (names.count(name) == 0) continue;
        const dos::DirEntry* taken = directory.find(name);
        if (taken == nullptr || taken == &found) continue;
        const std::string path = path_on_disk(pass, found);
        report_passed_over(format_text(TXT(case_twin_passed_over), shown_path(path).c_str(),
                                       pass.area.number, taken->name.c_str()),
                           path);
    }
}

}  // namespace kavrin
