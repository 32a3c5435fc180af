// The pass over all areas.
#include "run/arealist.h"

#include <algorithm>
#include <memory>

#include "announce/announce.h"
#include "announce/filelists.h"
#include "filebase/areaexcept.h"
#include "filebase/areafile.h"
#include "files/filemove.h"
#include "maint/getfiles.h"
#include "maint/killtrash.h"
#include "maint/repackkeep.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

void log_skip_level(const char* task, const AreaEntry& area) {
    logprintf(LogLevel::debug, TXT(skip_level), task, area.number, area.level);
}

void log_skip_list(const char* task, const AreaEntry& area) {
    logprintf(LogLevel::debug, TXT(skip_exception), task, area.number);
}

// The area's file-request texts: NOFILEREQ, else PWDFILEREQ, else free.
void choose_request_texts(AreaPass& pass) {
    const ListCfg& list = pass.cfg.list_cfg;
    AreaEntry& area = pass.area;
    if (area_in_list(list.no_file_req, "NOFILEREQ", area)) {
        area.request_long = list.no_req_msg;
        area.request_short = list.short_no_req_msg;
    } else if (area_in_list(list.pwd_file_req, "PWDFILEREQ", area)) {
        area.request_long = list.pwd_only_msg;
        area.request_short = list.short_pwd_only_msg;
    } else {
        area.request_long = list.req_ok_msg;
        area.request_short = list.short_req_ok_msg;
    }
}

void reset_area(AreaPass& pass) {
    pass.area.counters = AreaCounters();
    pass.table().count = 0;
    pass.table().pool_used = 0;
}

void add_area_to_totals(AreaPass& pass) {
    RunTotals& t = pass.run.totals;
    const AreaCounters& c = pass.area.counters;
    t.size += c.size;
    t.rated += c.rated;
    t.files += c.files;
    t.downloads += c.downloads;
}

void log_area_figures(AreaPass& pass) {
    const AreaCounters& c = pass.area.counters;
    logprintf(LogLevel::debug, TXT(stats_size), static_cast<unsigned long>(c.size >> 10),
              unsigned(c.files), unsigned(c.rated));
    logprintf(LogLevel::debug, TXT(stats_downloads), unsigned(c.downloads),
              static_cast<unsigned long>(pass.run.totals.downloads), unsigned(pass.table().count));
    logprintf(LogLevel::debug, TXT(filereq_line), pass.area.request_long.c_str());
    if (pass.cfg.maint_cfg.add_new_files)
        logprintf(LogLevel::detail, TXT(stats_added), unsigned(c.added),
                  static_cast<unsigned long>(pass.run.totals.added));
}

// The work of the main pass on an area that was read.
void main_pass_area(AreaPass& pass) {
    log_area_figures(pass);
    pass.progress().area_advanced_to(20);
    if (!pass.skip_announce)
        logprintf(LogLevel::screen, "%s", TXT(searching_announce));
    else if (!pass.skip_repack)
        logprintf(LogLevel::screen, "%s", TXT(searching_repack));
    decide_newfiles(pass);
}

// The area's announcements once its area file is written: withheld when the area file
// that should list its new files could not be written.
void record_main_pass_area(AreaPass& pass, bool withheld) {
    record_newfiles(pass, withheld);
    if (!pass.skip_announce) {
        RunTotals& t = pass.run.totals;
        t.new_files += pass.area.counters.new_files;
        t.new_size += pass.area.counters.new_size;
        logprintf(LogLevel::detail, TXT(stats_new_files), unsigned(pass.area.counters.new_files),
                  static_cast<unsigned long>(t.new_files));
    }
}

// Whether the run rewrites the area files at all: not under UPDATEAREAFILE NO, nor
// on a board whose file database belongs to its board program. The reason when not.
const char* area_files_not_written(const Config& cfg, const BoardProfile& board) {
    if (!cfg.maint_cfg.update_area_file) return "UPDATEAREAFILE NO";
    if (board.area_file.form == AreaFileForm::wc3_database) return "BBSTYPE WC3X";
    return nullptr;
}

bool area_files_written(const Config& cfg, const BoardProfile& board) {
    return area_files_not_written(cfg, board) == nullptr;
}

// Holds repacking back in an area whose area file is left alone for the bytes it holds
// (getactdir held killing and trashing back): the words of the tasks held back, or
// null when none would have done anything.
const char* hold_back_for_bytes(AreaPass& pass) {
    const bool repack = !pass.skip_repack;
    const bool killtrash = !pass.skip_killtrash && killtrash_configured(pass.cfg);
    pass.skip_repack = true;
    pass.skip_killtrash = true;
    if (repack && killtrash) return TXT(task_repacking_killing);
    if (repack) return TXT(task_repacking);
    if (killtrash) return TXT(task_killing);
    return nullptr;
}

// Says once for an area whose area file is left alone for the bytes it holds what it
// held back there, and, when the run would have written it (`not_written`), that its
// new files wait for a run that can write them into it, which fails the run; each with
// the line of the byte.
void report_left_alone(AreaPass& pass, const char* held_back, bool not_written) {
    const AreaEntry& area = pass.area;
    const unsigned line = pass.area_file_read.unsafe_line;
    if (held_back != nullptr)
        log_and_notify(format_text(TXT(skip_unsafe), held_back, area.number, line));
    if (not_written && (area.counters.added > 0 || !pass.announced_records.empty())) {
        log_and_notify(format_text(TXT(new_files_wait_unsafe), area.number, line));
        ++pass.run.areas_waiting;
    }
}

void process_area(AreaPass& pass) {
    Progress& progress = pass.progress();
    if (!pass.list_only)
        logfprintf(LogLevel::detail, TXT(area_heading), pass.area.number, pass.area.level,
                   pass.area.name.c_str());
    choose_request_texts(pass);
    if (!pass.list_only && !pass.cfg.system_cfg.areas_dir_list.empty()) append_dirlist(pass);
    if (getactdir(pass) == AreaRead::passed_over) {
        if (!pass.list_only) {
            ++pass.run.areas_skipped;
            pass.run.unread_areas.push_back(pass.area.number);
        }
        return;
    }
    add_area_to_totals(pass);
    // An area file that is not rewritten for the bytes it holds keeps its archives
    // under the names it gives them, and its files (getactdir held killing and
    // trashing back).
    const char* held_back = nullptr;
    if (!pass.list_only && pass.left_alone_for_bytes()) held_back = hold_back_for_bytes(pass);

    progress.area_started(pass.area);
    AreaWrite written = AreaWrite::written;
    try {
        if (!pass.list_only) main_pass_area(pass);
        progress.area_advanced_by(20);
        if (!pass.skip_list) {
            write_area_lists(pass);
            write_area_info(pass);
        }
        progress.area_advanced_to(60);
        if (!pass.skip_update && !pass.area.unchanged) written = update_area_file(pass);
    } catch (const RunEnd&) {
        // The archives converted in the area stay converted only where the area file
        // that names them is in place.
        settle_repacks_at_end(pass);
        throw;
    }
    if (written == AreaWrite::failed && !pass.list_only) ++pass.run.areas_skipped;
    if (!pass.list_only) {
        settle_repacks(pass, written == AreaWrite::written);
        report_missing_dropped(pass, written == AreaWrite::written);
        if (pass.left_alone_for_bytes())
            report_left_alone(pass, held_back, written == AreaWrite::left_alone);
        record_main_pass_area(pass, written != AreaWrite::written);
    }
    progress.area_advanced_to(80);
    if (!pass.list_only && pass.cfg.maint_cfg.extra_area_file_type != BoardType::none)
        write_extra_area_file(pass);
    progress.area_advanced_to(100);
    progress.area_finished();
}

}  // namespace

std::string dirlist_path(const RunState& run) {
    return format_text("%sdir%05u.lst", run.work_dir.c_str(), dos::process_number());
}

void open_arealist(AreaPass& pass) {
    const Config& cfg = pass.cfg;
    const BoardType type = cfg.system_cfg.arealist_type;
    std::string path = cfg.system_cfg.arealist_path;
    pass.area_count = open_area_list(pass.list, type, path, pass.area, cfg);
    logtext(LogLevel::debug,
            with_host_path(
                format_text(TXT(using_listfile), shown_path(path).c_str(), board_type_name(type)),
                path));
    std::string bare = path.substr(std::min(path.size(), cfg.system_cfg.arealist_path.size()));
    pass.progress().list_opened(bare, board_type_name(type), pass.area_count);
}

NextArea next_area(AreaPass& pass) {
    const Config& cfg = pass.cfg;
    AreaEntry& area = pass.area;
    for (;;) {
        area.number += 1;
        area.level = 32000;
        area.second_number = 0;
        area.download_dir.clear();
        area.name.clear();
        area.area_file.clear();
        area.kind = 0;
        if (read_area_record(pass.list, area, cfg) == kAreaListEnd) return NextArea::list_end;
        lower_dos_names(area.download_dir);
        lower_dos_names(area.area_file);
        // A record without a download directory is passed over; its number is used up.
        if (area.download_dir.empty()) continue;
        if (cfg.system_cfg.bbs_type != cfg.system_cfg.arealist_type &&
            !area_file_for_bbstype(area, cfg.system_cfg.bbs_type, cfg.system_cfg.arealist_type,
                                   cfg))
            continue;
        break;
    }
    // An empty list counts no areas, and area numbers count empty records too: the
    // bar never divides by zero and never passes 100.
    if (pass.area_count > 0)
        pass.progress().list_advanced(
            int(std::min<uint64_t>(100, uint64_t(area.number) * 100 / pass.area_count)));
    return NextArea::found;
}

void decide_tasks(AreaPass& pass) {
    const Config& cfg = pass.cfg;
    const AreaEntry& area = pass.area;
    const bool main_pass = !pass.list_only;
    const uint16_t level = uint16_t(area.level);
    const bool making_list = cfg.list_cfg.create_file_list && pass.list_number != 0;

    // Listing.
    pass.skip_list = true;
    if (level > uint16_t(cfg.list_cfg.max_level)) {
        log_skip_level(TXT(task_listing), area);
    } else if (making_list) {
        if (area_in_list(cfg.list_cfg.skip_list, "SKIPLIST", area))
            log_skip_list(TXT(task_listing), area);
        else
            pass.skip_list = false;
    }

    // Announcing.
    pass.skip_announce = true;
    const bool announcing = cfg.announce_cfg.update_list || pass.run.create_message;
    if (level > uint16_t(cfg.announce_cfg.max_level)) {
        log_skip_level(TXT(task_announcing), area);
    } else if (main_pass && announcing) {
        if (area_in_list(cfg.announce_cfg.skip_announce, "SKIPANNOUNCE", area))
            log_skip_list(TXT(task_announcing), area);
        else
            pass.skip_announce = false;
    }

    // Updating the area file.
    pass.skip_update = true;
    if (main_pass && cfg.maint_cfg.update_area_file) {
        if (area_in_list(cfg.maint_cfg.skip_update, "SKIPUPDATE", area))
            log_skip_list(TXT(task_updating), area);
        else
            pass.skip_update = false;
    }

    // Repacking: never in an area whose area file lies apart from its files, nor in one
    // whose area file the run leaves as it is, which would go on naming the archive
    // under its old name while the new one is taken for an upload on every run.
    pass.skip_repack = true;
    if (area.kind != 1 && main_pass && !cfg.repack_cfg.command.empty()) {
        if (area_in_list(cfg.repack_cfg.skip_repack, "SKIPREPACK", area)) {
            log_skip_list(TXT(task_repacking), area);
        } else if (area_files_written(cfg, pass.board)) {
            // (A board whose area files are never written is told once for the pass.)
            if (pass.skip_update)
                logprintf(LogLevel::main, TXT(skip_repack_not_updated), area.number);
            else
                pass.skip_repack = false;
        }
    }

    // Killing and trashing: also where the area file is not rewritten, which then
    // goes on naming the files that go; an area file left alone for the bytes it
    // holds holds them back once it is read (getactdir).
    pass.skip_killtrash = true;
    if (area.kind != 1 && main_pass) {
        if (area_in_list(cfg.maint_cfg.skip_kill_trash, "SKIPKILLTRASH", area))
            log_skip_list(TXT(task_killing), area);
        else
            pass.skip_killtrash = false;
    }
}

void delete_dirlist(const RunState& run) {
    std::string path = dirlist_path(run);
    if (const dos::Status removed = remove_if_present(path); !removed)
        logtext(LogLevel::screen, file_error_text(TXT(unable_remove), path, removed));
}

namespace {

std::unique_ptr<dos::DosFile> open_dirlist(const std::string& path) {
    auto file = dos::DosFile::open(path, "at", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    if (!file) end_run_file(ExitLevel::error, TXT(cant_open), path, file.status());
    return std::move(file).take();
}

}  // namespace

void start_dirlist(const RunState& run) {
    delete_dirlist(run);
    // The list exists from the start of the pass, empty while no area is freely
    // requestable, so that AREASDIRLIST always gets this run's list and never keeps
    // an earlier one (a board without areas, or with none read).
    std::string path = dirlist_path(run);
    if (const dos::Status closed = open_dirlist(path)->close(); !closed)
        end_run_file(ExitLevel::error, TXT(cant_write), path, closed);
}

void append_dirlist(const AreaPass& pass) {
    std::string path = dirlist_path(pass.run);
    auto file = open_dirlist(path);
    if (pass.area.request_long == pass.cfg.list_cfg.req_ok_msg) {
        dos::Status written = file->write_text(pass.area.download_dir + "\n");
        if (written) written = file->close();
        if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
    }
}

void process_base(const Config& cfg, RunState& run, bool list_only, unsigned list_number) {
    // Built for each pass from the checked configuration: a numbered definition read
    // again between passes can force the width of the board's area-file lines.
    const BoardProfile board = board_profile(cfg);
    AreaPass pass(cfg, run, board);
    pass.list_only = list_only;
    pass.list_number = list_number;
    RunTotals& totals = run.totals;
    totals.size = 0;
    totals.files = 0;
    totals.rated = 0;
    totals.downloads = 0;
    Progress& progress = pass.progress();
    const bool making_list = cfg.list_cfg.create_file_list && list_number != 0;

    if (making_list) {
        logprintf(LogLevel::main, TXT(creating_filelist), list_number);
        open_file_lists(pass);
    }

    if (!list_only && cfg.system_cfg.text_window) progress.figures_opened();
    if (!list_only && !cfg.repack_cfg.command.empty()) {
        if (const char* reason = area_files_not_written(cfg, board))
            logprintf(LogLevel::main, TXT(repack_off_not_rewritten), reason);
    }

    open_arealist(pass);
    if (!list_only && !cfg.system_cfg.areas_dir_list.empty()) start_dirlist(run);

    for (;;) {
        reset_area(pass);
        if (!list_only && cfg.system_cfg.text_window) {
            pass.area.request_long.clear();
            pass.area.request_short.clear();
            progress.figures_reset(pass.area, totals, pass.table().count);
        }
        if (next_area(pass) == NextArea::list_end) break;
        decide_tasks(pass);
        if (pass.skip_list && pass.skip_announce && pass.skip_update && pass.skip_repack &&
            pass.skip_killtrash) {
            get_newfiles(pass);
            if (!list_only) run.unread_areas.push_back(pass.area.number);
            continue;
        }
        process_area(pass);
    }

    if (making_list) close_file_lists(pass);
    close_area_list(pass.list);
    progress.list_closed();
    progress.figures_closed();
}

}  // namespace kavrin
