// Killing and trashing the files of an area by rule.
#include "maint/killtrash.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "config/bbstype.h"
#include "descr/descriptions.h"
#include "filebase/fileline.h"
#include "files/filemove.h"
#include "files/wildcard.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr size_t kRuleLineLen = 255;      // characters of a rule line that are read
constexpr size_t kMaxCountEntries = 100;  // files of one action under MAXCOUNT rules
constexpr int32_t kSecondsPerDay = 86400;
constexpr size_t kTimeTextSize = 41;  // the time of day in a trash record, with its zero
constexpr size_t kBaseLen = 8;        // characters of a DOS name's base
constexpr int kMaxTrashNumber = 999;  // numbered twins tried in the trash
constexpr char kTrashList[] = "files.bbs";
constexpr char kDescriptIon[] = "descript.ion";
// The items of a rule line and where their numbers start.
constexpr std::string_view kDaysItem = "DAYS ";
constexpr std::string_view kDldsItem = "DLDS ";
constexpr std::string_view kMaxCountItem = "MAXCOUNT ";
constexpr size_t kDaysNumberAt = 5;
constexpr size_t kMaxCountNumberAt = 9;

// The action's word, which also names its rule files ("TRASHALL.LST").
const char* action_word(RuleAction action) {
    return action == RuleAction::trash ? "TRASH" : "KILL";
}

// A file under a MAXCOUNT rule. The pattern is kept whole, so that two patterns
// that share their first characters stay two groups.
struct MaxCountEntry {
    std::string name;
    std::string pattern;
    int32_t time = 0;
    int maxcount = 0;
};

// A rule file read once for the area: the lines that hold a rule, in file order.
struct RuleFile {
    bool open = false;
    std::vector<RuleLine> lines;
};

RuleFile read_rule_file(const std::string& path) {
    RuleFile rules;
    if (path.empty()) return rules;
    auto file = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write);
    if (!file) end_run_file(ExitLevel::error, TXT(cant_open), path, file.status());
    rules.open = true;
    std::string text;
    bool truncated = false;
    for (;;) {
        const dos::LineRead got = file->read_line(text, kRuleLineLen, truncated);
        // A list read in part would let files go that a later line keeps, or keep
        // files a later line names: the run ends as for a list that cannot be opened.
        if (got.failed()) end_run_file(ExitLevel::error, TXT(cant_read), path, got.failure());
        if (!got) return rules;
        RuleLine rule;
        if (parse_rule_line(text, rule)) rules.lines.push_back(std::move(rule));
    }
}

// The rule state of one call: the four lists and the two MAXCOUNT tables.
struct Rules {
    RuleFile trash_all, no_trash, kill_all, no_kill;
    std::vector<MaxCountEntry> trash_counts, kill_counts;

    std::vector<MaxCountEntry>& counts(RuleAction action) {
        return action == RuleAction::trash ? trash_counts : kill_counts;
    }
};

// Looks the file up in a rule file: 0 no line matches; 1 the first matching line
// names no limit; 2 it names one (its DAYS and DLDS in `days` and `dlds`, its
// MAXCOUNT entered in the action's table).
int search_lstfile(RuleAction action, const FileEntry& entry, unsigned& days, unsigned& dlds,
                   const RuleFile& rules, std::vector<MaxCountEntry>& counts) {
    days = 0;
    dlds = 0;
    const RuleLine* match = nullptr;
    for (const RuleLine& rule : rules.lines) {
        if (match_name(rule.pattern, entry.name, "") == kMatch) {
            match = &rule;
            break;
        }
    }
    if (match == nullptr) return 0;
    days = match->days;
    dlds = match->dlds;
    if (match->maxcount != 0) {
        const bool listed = std::any_of(counts.begin(), counts.end(), [&](const MaxCountEntry& e) {
            return e.name == entry.name;
        });
        if (!listed) {
            if (counts.size() >= kMaxCountEntries) {
                fatal_at(FailSite::search_lstfile, TXT(array_too_large),
                         action == RuleAction::trash ? "search_lstfile(): trash"
                                                     : "search_lstfile(): kill");
            }
            counts.push_back({entry.name, match->pattern, entry.mtime, match->maxcount});
        }
    }
    return (match->days != 0 || match->dlds != 0 || match->maxcount != 0) ? 2 : 1;
}

// What the limits say about one file: its age in days and its downloads.
struct FileFacts {
    unsigned age = 0;
    unsigned downloads = 0;
};

// Whether the file is due for the action by the limits `days` and `dlds` and the
// action's lists; the reason goes into `reason`.
bool killtrash_check(RuleAction action, const FileEntry& entry, const FileFacts& facts,
                     unsigned days, unsigned dlds, const RuleFile& all, const RuleFile& no,
                     Rules& rules, std::string& reason) {
    const char* word = action_word(action);
    int found = 0;
    if (all.open) {
        unsigned line_days = 0, line_dlds = 0;
        found = search_lstfile(action, entry, line_days, line_dlds, all, rules.counts(action));
        if (found == 1) {
            reason = format_text(TXT(reason_found_all), word);
            return true;
        }
        if (found == 2) {
            if (line_days != 0) days = line_days;
            if (line_dlds != 0) dlds = line_dlds;
        }
    }
    const char* suffix = found == 2 ? TXT(reason_found_in_list) : "";
    std::string why;
    bool due = false;
    if (days > 0 && dlds > 0) {
        due = facts.age > days && facts.downloads < dlds;
        why = format_text(TXT(reason_dlds_days), dlds, days, suffix);
    } else if (days > 0) {
        due = facts.age > days;
        why = format_text(TXT(reason_older), days, suffix);
    } else if (dlds > 0) {
        due = facts.downloads < dlds;
        why = format_text(TXT(reason_dlds), dlds, suffix);
    }
    if (!due) return false;
    if (no.open) {
        unsigned ignored_days = 0, ignored_dlds = 0;
        if (search_lstfile(action, entry, ignored_days, ignored_dlds, no, rules.counts(action)) !=
            0) {
            logprintf(LogLevel::detail, TXT(skipped_no_list), word, lowname(entry.name).c_str(),
                      word);
            return false;
        }
    }
    reason = std::move(why);
    return true;
}

FileFacts facts_of(const AreaPass& pass, FileTable& table, const FileEntry& entry) {
    FileFacts facts;
    const int32_t age = int32_t{pass.run.today_day} - entry.mtime / kSecondsPerDay;
    facts.age = age > 0 ? static_cast<uint16_t>(age) : 0;
    const char* description = table.filedescr(entry);
    const MaintCfg& maint = pass.cfg.maint_cfg;
    if (description[0] == maint.left_bracket && description[0] != '\0' &&
        std::strchr(description, maint.right_bracket) != nullptr) {
        facts.downloads = static_cast<uint16_t>(to_long(description + 1));
    }
    return facts;
}

void report_removal(const AreaPass& pass, const char* format, std::string_view name,
                    const std::string& reason) {
    const std::string lower = lowname(name);
    logprintf(LogLevel::main, format, lower.c_str(), pass.area.number);
    notify_log(format, lower.c_str(), pass.area.number);
    logprintf(LogLevel::main, TXT(removal_reason), reason.c_str());
    notify_log(TXT(removal_reason), reason.c_str());
}

// Drops the file's lines from the area's DESCRIPT.ION when REMOVE4DOSDESCR asks for
// it. After the area was read its stream is closed: the file is opened again. A
// DESCRIPT.ION that cannot be read stays as it is: while the area is read, the area is
// then passed over; later (a repack's trash) the run ends, as for a DESCRIPT.ION that
// cannot be rewritten.
void drop_descript_line(AreaPass& pass, AreaStreams* streams, const std::string& name) {
    if (pass.cfg.maint_cfg.remove_4dos_descr == 0) return;
    const std::string path = pass.area.download_dir + kDescriptIon;
    if (streams != nullptr) {
        if (!streams->descript_open) return;
        if (const dos::Status removed = descript_ion_remove(pass, *streams, name); !removed)
            area_read_failed(pass, path, removed);
        return;
    }
    if (!pass.descript_ion_open) return;
    auto file = dos::DosFile::open(path, "rt+", dos::ShareMode::deny_none, dos::LinkRule::refuse);
    if (!file) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, file.status()));
        return;
    }
    AreaStreams reopened;
    reopened.descript_ion = std::move(file).take();
    reopened.descript_open = true;
    if (const dos::Status removed = descript_ion_remove(pass, reopened, name); !removed)
        end_run_file(ExitLevel::error, TXT(cant_read), path, removed);
}

// Removes entry `index` from the file table: the entries behind it move up.
void remove_entry(AreaPass& pass, int index) {
    FileTable& table = pass.table();
    std::copy(table.file + index + 1, table.file + table.count, table.file + index);
    --table.count;
    pass.area.unchanged = false;
}

// Drops the line of a missing file; the removal is reported once the area file is
// written without it.
void drop_missing_entry(AreaPass& pass, AreaStreams* streams, int index) {
    const std::string name = pass.table().file[index].name;
    pass.missing_dropped.push_back(name);
    drop_descript_line(pass, streams, name);
    remove_entry(pass, index);
}

void remove_file_entry(AreaPass& pass, AreaStreams* streams, int index, const std::string& reason) {
    const std::string name = pass.table().file[index].name;
    report_removal(pass, TXT(removed_file), name, reason);
    drop_descript_line(pass, streams, name);
    remove_entry(pass, index);
}

// Deletes the file and removes its entry: false (reported) when it cannot be deleted,
// and the entry stays.
bool kill_file(AreaPass& pass, AreaStreams* streams, int index, const std::string& reason) {
    const std::string path = file_to_change(pass, pass.table().file[index].name);
    if (path.empty()) return false;
    if (const dos::Status removed = dos::remove_file(path); !removed) {
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), path, removed));
        return false;
    }
    remove_file_entry(pass, streams, index, reason);
    return true;
}

// The trash directory's "files.bbs", appended to only as a regular file of its own:
// a link there could point anywhere, and a FIFO would hold the run. It is opened
// before the file is moved, so that a list that cannot take the record ends the run
// with the file still in its area.
std::unique_ptr<dos::DosFile> open_trash_list(const std::string& path) {
    dos::FileStatus status;
    if (dos::file_status(path, status, true) && (status.is_symlink || !status.is_regular)) {
        const dos::Status refused =
            status.is_symlink ? dos::kLinkRefused : dos::DosError::access_denied;
        end_run_file(ExitLevel::error, TXT(cant_open), path, refused);
    }
    auto list = dos::DosFile::open(path, "at", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!list) end_run_file(ExitLevel::error, TXT(cant_open), path, list.status());
    return std::move(list).take();
}

// The record of a trashed file: who, when, why, then its area-file line or lines.
// The name of the n-th numbered twin of a file name: the base cut to make room for
// "~n" within its 8 characters, the extension kept ("OLD~1.ZIP", "LONGNA~1.ZIP").
std::string numbered_name(std::string_view name, int n) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string suffix = "~" + std::to_string(n);
    std::string numbered(base.substr(0, kBaseLen - std::min(kBaseLen, suffix.size())));
    numbered += suffix;
    if (dot != std::string_view::npos) numbered += name.substr(dot);
    return numbered;
}

// Moves the file into TRASHPATH under its own name, spelt as on disk, or, where the
// trash holds a file of that name already in any case (which stays), the first free
// numbered one. The DOS name it got; empty after a reported failure.
std::string move_to_trash(const std::string& source, const std::string& trash_path,
                          const std::string& name) {
    const std::string on_disk(name_of_path(source));
    for (int n = 0; n <= kMaxTrashNumber; ++n) {
        const std::string stored = n == 0 ? name : numbered_name(name, n);
        const std::string target = n == 0 ? on_disk : numbered_name(on_disk, n);
        switch (move_file_to_free_name(source, trash_path + target)) {
            case FreeMove::moved:
                return stored;
            case FreeMove::failed:
                return {};
            case FreeMove::name_taken:
                break;
        }
    }
    logtext(LogLevel::main, file_error_text(TXT(unable_move), source, dos::DosError::file_exists));
    return {};
}

std::string trash_record(AreaPass& pass, const FileEntry& entry, const std::string& reason) {
    const Config& cfg = pass.cfg;
    // Date and time as they are formatted, each with the blank it ends with.
    const std::string date = format_today(cfg.system_cfg);
    const std::string time = format_now(cfg.system_cfg.time_format.c_str(), kTimeTextSize);
    std::string record = format_text(TXT(trash_record), date.c_str(), time.c_str(),
                                     pass.area.number, pass.area.name.c_str(), reason.c_str());
    const LineForm form = area_file_form(cfg, pass.board, pass.board.area_file.layout, pass.area);
    std::string line, wrapped;
    size_t column = 0;
    bool cut = false;
    format_file_line(line, column, entry, pass.table().filedescr(entry), ' ', form, cfg, &cut);
    // The record is an area-file line: what does not fit is cut, as in the area file.
    if (!wrap_description(wrapped, line, form, false, column) || cut)
        pass.run.description_cuts.written_cut(pass.area, entry.name);
    record += wrapped;
    record += '\n';
    return record;
}

// Trashes or kills all but the newest files of each MAXCOUNT pattern.
void apply_maxcount(AreaPass& pass, AreaStreams& streams, RuleAction action,
                    std::vector<MaxCountEntry>& counts) {
    std::stable_sort(
        counts.begin(), counts.end(),
        [](const MaxCountEntry& a, const MaxCountEntry& b) { return a.time > b.time; });
    std::stable_sort(
        counts.begin(), counts.end(),
        [](const MaxCountEntry& a, const MaxCountEntry& b) { return a.pattern < b.pattern; });
    int to_keep = counts.front().maxcount - 1;
    for (size_t i = 1; i < counts.size() && !pass.area_unreadable; ++i) {
        const MaxCountEntry& entry = counts[i];
        if (entry.pattern != counts[i - 1].pattern) to_keep = entry.maxcount;
        if (--to_keep >= 0) continue;
        const std::string reason = format_text(TXT(reason_maxcount), entry.maxcount);
        FileTable& table = pass.table();
        for (int index = 0; index < table.count; ++index) {
            if (entry.name != table.file[index].name) continue;
            if (action == RuleAction::trash) {
                dos::set_aside(trash_file(pass, &streams, index, reason),
                               "a file kept is warned of by the trashing");
            } else {
                kill_file(pass, &streams, index, reason);
            }
            break;
        }
    }
}

}  // namespace

bool parse_rule_line(std::string_view text, RuleLine& rule) {
    std::string line(text.substr(0, text.find(';')));
    trim(line);
    if (line.empty()) return false;
    to_upper_ascii(line);
    rule = RuleLine();
    size_t start = 0;
    bool first = true;
    while (start <= line.size()) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) comma = line.size();
        std::string item = line.substr(start, comma - start);
        trim(item);
        if (first) rule.pattern = item;
        first = false;
        if (item.find(kDaysItem) != std::string::npos) {
            rule.days =
                static_cast<uint16_t>(to_long(std::string_view(item).substr(kDaysNumberAt)));
        } else if (item.find(kDldsItem) != std::string::npos) {
            rule.dlds =
                static_cast<uint16_t>(to_long(std::string_view(item).substr(kDaysNumberAt)));
        } else if (item.find(kMaxCountItem) != std::string::npos) {
            rule.maxcount =
                static_cast<int16_t>(to_long(std::string_view(item).substr(kMaxCountNumberAt)));
        }
        start = comma + 1;
    }
    return true;
}

bool killtrash_configured(const Config& cfg) {
    const MaintCfg& maint = cfg.maint_cfg;
    const RuleFiles& files = cfg.rule_files;
    return !files.trash_all.empty() || !files.no_trash.empty() || !files.kill_all.empty() ||
           !files.no_kill.empty() || maint.kill_days != 0 || maint.kill_dlds != 0 ||
           maint.remove_missing != 0 || maint.trash_days != 0 || maint.trash_dlds != 0;
}

void report_missing_dropped(AreaPass& pass, bool written) {
    if (written) {
        for (const std::string& name : pass.missing_dropped)
            report_removal(pass, TXT(removed_file), name, TXT(reason_missing));
    }
    pass.missing_dropped.clear();
}

void killtrash_dldatetime(AreaPass& pass, AreaStreams& streams) {
    const MaintCfg& maint = pass.cfg.maint_cfg;
    const RuleFiles& files = pass.cfg.rule_files;
    if (!killtrash_configured(pass.cfg)) return;
    // A missing file's line goes only where the area file is written from the table;
    // elsewhere the area file would go on naming it after its removal was reported.
    const bool drop_missing = maint.remove_missing != 0 && pass.area_file_rewritten();
    logprintf(LogLevel::screen, "%s", TXT(killing_trashing));
    Rules rules;
    rules.trash_all = read_rule_file(files.trash_all);
    rules.no_trash = read_rule_file(files.no_trash);
    rules.kill_all = read_rule_file(files.kill_all);
    rules.no_kill = read_rule_file(files.no_kill);

    FileTable& table = pass.table();
    int index = 0;
    // A file of the area that cannot be read passes the area over: no more files go.
    while (index < table.count && !pass.area_unreadable) {
        const FileEntry& entry = table.file[index];
        if (entry.is_comment()) {
            ++index;
            continue;
        }
        if (entry.size == kMissingMarker) {
            if (drop_missing) {
                drop_missing_entry(pass, &streams, index);
            } else {
                ++index;
            }
            continue;
        }
        const FileFacts facts = facts_of(pass, table, entry);
        std::string reason;
        if (killtrash_check(RuleAction::trash, entry, facts, uint16_t(maint.trash_days),
                            uint16_t(maint.trash_dlds), rules.trash_all, rules.no_trash, rules,
                            reason)) {
            // A file that is due for the trash is never killed instead.
            if (!trash_file(pass, &streams, index, reason)) ++index;
            continue;
        }
        if (killtrash_check(RuleAction::kill, entry, facts, uint16_t(maint.kill_days),
                            uint16_t(maint.kill_dlds), rules.kill_all, rules.no_kill, rules,
                            reason) &&
            kill_file(pass, &streams, index, reason)) {
            continue;
        }
        ++index;
    }
    if (!rules.trash_counts.empty() && !pass.area_unreadable)
        apply_maxcount(pass, streams, RuleAction::trash, rules.trash_counts);
    if (!rules.kill_counts.empty() && !pass.area_unreadable)
        apply_maxcount(pass, streams, RuleAction::kill, rules.kill_counts);
}

bool trash_file(AreaPass& pass, AreaStreams* streams, int index, const std::string& reason) {
    const std::string& trash_path = pass.cfg.maint_cfg.trash_path;
    const FileEntry& entry = pass.table().file[index];
    const std::string source = file_to_change(pass, entry.name);
    if (source.empty()) return false;
    const std::string list_path = trash_path + kTrashList;
    std::unique_ptr<dos::DosFile> list = open_trash_list(list_path);
    // A file that did not reach the trash is neither recorded nor dropped: it stays in
    // its area and listed, and the run goes on to end as a failed one.
    const std::string stored = move_to_trash(source, trash_path, entry.name);
    if (stored.empty()) {
        const std::string shown = lowname(entry.name);
        logprintf(LogLevel::main, TXT(unable_trash), shown.c_str(), pass.area.number);
        notify_log(TXT(unable_trash), shown.c_str(), pass.area.number);
        ++pass.run.files_not_moved;
        return false;
    }
    FileEntry recorded = entry;
    std::memset(recorded.name, 0, sizeof recorded.name);
    stored.copy(recorded.name, kNameLen);
    dos::Status written = list->write_text(trash_record(pass, recorded, reason));
    if (written) written = list->close();
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), list_path, written);
    report_removal(pass, TXT(trashed_file), entry.name, reason);
    if (stored != entry.name) {
        const std::string lower = lowname(entry.name), kept = lowname(stored);
        logprintf(LogLevel::main, TXT(trashed_as), lower.c_str(), kept.c_str());
        notify_log(TXT(trashed_as), lower.c_str(), kept.c_str());
    }
    const std::string upper = entry.name;
    drop_descript_line(pass, streams, upper);
    remove_entry(pass, index);
    return true;
}

}  // namespace kavrin
