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
#include "text/textcase.h"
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
// DESCRIPT.ION among them, and the program's work files) and directories never.
enum class Seen { file, invisible, not_dos_name };

Seen seen_as(const dos::DirEntry& entry) {
    if ((entry.attributes & (dos::kAttrDirectory | dos::kAttrHidden)) != 0) return Seen::invisible;
    if (dos::is_hidden_name(lower_copy(entry.name))) return Seen::invisible;
    if (!entry.dos_name) return Seen::not_dos_name;
    return Seen::file;
}

}  // namespace

void add_new_files(AreaPass& pass, AreaStreams& streams, AreaDirectory& directory,
                   int counter_mode) {
    const Config& cfg = pass.cfg;
    AreaEntry& area = pass.area;
    FileTable& table = pass.table();
    if (!directory.listed()) directory.list(area.download_dir);

    std::unordered_set<std::string> listed;
    for (int i = 0; i < table.count; ++i) {
        if (!table.file[i].is_comment()) listed.insert(table.file[i].name);
    }
    const std::vector<std::string> patterns = split_list(cfg.maint_cfg.ignore_file);
    unsigned passed_over = 0;

    // A file of the area that could not be read ends the adding: the area is passed over.
    for (size_t k = 0; k < directory.size() && !pass.area_unreadable; ++k) {
        const dos::DirEntry& found = directory.at(k);
        const Seen seen = seen_as(found);
        if (seen == Seen::not_dos_name) ++passed_over;
        if (seen != Seen::file) continue;
        const std::string name = upper_copy(found.name);
        if (listed.count(name) != 0 || ignored(patterns, name)) continue;
        if (name[0] == '-') {
            logprintf(LogLevel::main, TXT(dash_name_not_added), lowname(name).c_str(), area.number);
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
        entry.flags = pass.run.old_flags(entry.name);
        listed.insert(name);

        const std::string lower = lowname(name);
        logprintf(LogLevel::main, TXT(file_added), lower.c_str(), area.number);
        notify_log(TXT(file_added), lower.c_str(), area.number);

        std::string text;
        find_description(pass, streams, entry, text, kDescriptionLen);
        dl_counter(text, counter_mode, kKindAreaFile, kDescriptionLen + 1, cfg, pass.board);
        store_description(pass, table.count, text);
        ++table.count;

        area.counters.size += entry.size;
        ++area.counters.files;
        ++area.counters.rated;
        ++area.counters.added;
        ++pass.run.totals.added;
        area.unchanged = false;
        if (cfg.system_cfg.text_window != 0) pass.progress().files_added(area, pass.run.totals);
    }
    if (passed_over > 0)
        logprintf(LogLevel::detail, TXT(non_dos_names_passed), area.number, passed_over);
}

}  // namespace kavrin
