// The run order of the main program: start-up, the configuration, the log, the work
// directory, the main pass, the totals, the messages, the old files list and the end.
// The configuration is written only up to its check; after it the run reads it, keeps
// what it derives in its RunState, and replaces it only by a numbered definition read
// over it.
#include "run/run.h"

#include <cstdlib>
#include <exception>

#include "announce/oldfiles.h"
#include "announce/postrecord.h"
#include "config/cmdline.h"
#include "config/output_settings.h"
#include "config/readcfg.h"
#include "filebase/fileline.h"
#include "filebase/runstate.h"
#include "files/filemove.h"
#include "files/lockwait.h"
#include "files/pathcheck.h"
#include "files/wildcard.h"
#include "files/workdir.h"
#include "model/sizes.h"
#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/dosmem.h"
#include "platform/faults.h"
#include "platform/process.h"
#include "run/arealist.h"
#include "run/critical.h"
#include "run/exitprog.h"
#include "run/runlog.h"
#include "run/sections.h"
#include "run/workbuffers.h"
#include "runtime/buildinfo.h"
#include "runtime/cpu.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"
#include "ui/help.h"
#include "ui/runscreen.h"

namespace kavrin {
namespace {

constexpr size_t kHomeDirLen = 79;

void control_break() {
    end_run(ExitLevel::interrupted, TXT(control_break));
}

void check_path_length(const std::string& path, size_t limit) {
    if (path.size() > limit)
        end_run(ExitLevel::error,
                format_text(TXT(path_too_long), shown_path(path).c_str(), int(limit)));
}

// The home directory, from KAVRIN or the program's own directory. An empty
// KAVRIN counts as unset, as "SET KAVRIN=" removes the variable under DOS. A host
// path keeps its case: only DOS names are lower-cased.
void find_home_dir(RunState& run) {
    if (!dos::get_env("KAVRIN").empty()) {
        run.home_dir = dos::get_env("KAVRIN");
        add_backslash(run.home_dir);
        dos::set_aside(check_dir(run.home_dir, TXT(workpath_from_env)),
                       "a missing directory is only reported here");
    } else {
        run.home_dir = dir_of_path(dos::program_path());
    }
    check_path_length(run.home_dir, kHomeDirLen);
}

// The temporary directory, from TMP or TEMP; a host without either has no
// writable root, so TMPDIR or /tmp stand in.
void find_temp_dir(Config& cfg) {
    std::string temp;
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        if (dos::has_env(name) && !dos::get_env(name).empty()) {
            temp = dos::get_env(name);
            break;
        }
    }
    if (temp.empty()) temp = "/tmp";
    add_backslash(temp);
    check_path_length(temp, kTempPathLen - kWorkDirSuffixLen);
    cfg.system_cfg.temp_path = temp;
}

// A KAVRIN_MEMORY value that could not be used: the arena has the default size.
void report_memory_setting() {
    if (!dos::arena_setting_rejected()) return;
    logprintf(LogLevel::main, TXT(memory_setting_rejected), dos::get_env("KAVRIN_MEMORY").c_str(),
              static_cast<unsigned long>(dos::kMinArenaBytes),
              static_cast<unsigned long>(dos::kMaxArenaBytes),
              static_cast<unsigned long>(dos::kDefaultArenaBytes));
}

}  // namespace

void read_last_run(RunState& run) {
    dos::FileStatus status;
    std::string path = run.home_dir + "lastrun.kvr";
    if (!dos::file_status(path, status)) {
        run.lastrun_time = 0;
        return;
    }
    run.lastrun_time = int32_t(std::min<int64_t>(status.mtime, dos::kLargestFileTime));
    char line[256];
    std::tm tm = dos::local_time(run.lastrun_time);
    if (dos::format_time(line, sizeof line, TXT(last_run_on), tm) > 0)
        logtext(LogLevel::debug, line);
}

namespace {

// The run's private work directory under TEMPDRIVE; the notify log moves there.
void make_work_dir(RunState& run, const Config& cfg) {
    dos::Result<std::string> dir = make_temp_dir(cfg.system_cfg.temp_path);
    if (!dir) {
        std::string path = cfg.system_cfg.temp_path + "temp\\";
        end_run_file(ExitLevel::error, TXT(cant_create), path, dir.status());
    }
    run.work_dir = std::move(dir).value();
    apply_output_settings(cfg, run.work_dir);
}

// The old files table's sort file: in SORTPATH, else in the work directory.
void place_sort_file(RunState& run, const Config& cfg) {
    run.sort_file = cfg.system_cfg.sort_path.empty() ? run.work_dir : cfg.system_cfg.sort_path;
    run.sort_file += "oldfiles.bin";
    check_path_length(run.sort_file, kPathLen);
}

// The configuration file, and the command line over it.
void read_configuration(RunState& run, Config& cfg, int argc, char** argv) {
    std::string name;
    resolve_home_file(name, cfg.cfg_name, "", run.home_dir);
    lower_dos_names(name);
    cfg.cfg_name = name;
    logtext(LogLevel::debug, path_text(TXT(using_configuration), cfg.cfg_name));
    int errors = readcfg(cfg, run.home_dir);
    if (errors != 0) {
        end_run(ExitLevel::error, with_host_path(format_text(TXT(cfg_errors_found), errors,
                                                             shown_path(cfg.cfg_name).c_str()),
                                                 cfg.cfg_name));
    }
    cmdline_second(cfg, run.list_number, argc, argv);
}

// The main pass, which makes file list n (a list above 1 is loaded first).
void run_main_pass(RunState& run, Config& cfg) {
    if (run.list_number == 0) run.list_number = 1;
    unsigned list = run.list_number;
    if (list > 1) {
        // The pass runs with the definition read, even one that may not be used.
        if (take_definition(cfg, read_definition(cfg, run.home_dir, Section::filelist, list)) != 0)
            list = 0;
    }
    process_base(cfg, run, false, list);
}

// The run's totals.
void report_totals(const RunState& run, const Config& cfg) {
    const RunTotals& t = run.totals;
    logfprintf(LogLevel::detail, "%s", "");
    logprintf(LogLevel::detail, "%s", TXT(totals_title));
    logfprintf(LogLevel::detail, "%s", "");
    logprintf(LogLevel::detail, TXT(total_file_size), t.size / 1024.0);
    logprintf(LogLevel::detail, TXT(total_file_count), static_cast<unsigned long>(t.files));
    logprintf(LogLevel::detail, TXT(total_rated), static_cast<unsigned long>(t.rated));
    if (cfg.maint_cfg.add_new_files)
        logprintf(LogLevel::detail, TXT(total_added), static_cast<unsigned long>(t.added));
    logprintf(LogLevel::detail, TXT(total_new), static_cast<unsigned long>(t.new_files));
    logprintf(LogLevel::detail, TXT(total_new_size), t.new_size / 1024.0);
    if (!cfg.repack_cfg.command.empty()) {
        logprintf(LogLevel::detail, TXT(total_converted), static_cast<unsigned long>(t.converted));
        logprintf(LogLevel::detail, TXT(total_skipped), static_cast<unsigned long>(t.skipped));
        logprintf(LogLevel::detail, TXT(total_orig_size),
                  static_cast<unsigned long>(t.size_before));
        logprintf(LogLevel::detail, TXT(total_repacked_size),
                  static_cast<unsigned long>(t.size_after));
        logprintf(LogLevel::detail, TXT(total_savings), long(t.size_before) - long(t.size_after),
                  savings_percent(t.size_before, t.size_after));
    }
    logprintf(LogLevel::detail, TXT(total_downloads), static_cast<unsigned long>(t.downloads));
}

// The messages of the run: first those earlier runs still owe, then, when the run
// announces (`announce`), the messages of each type in MSGTYPE and the text message,
// which moves the announcement text away. Every posting of the announcement is known
// to the posting ledger before the first is made, so that a base that does not get its
// message owes it until a later run posts it there.
void make_messages(RunState& run, Config& cfg, PostingLedger& ledger, int argc, char** argv,
                   bool announce) {
    logprintf(LogLevel::screen, "%s", TXT(creating_messages));
    if (run.msg_text) {
        if (const dos::Status closed = run.msg_text->close(); !closed)
            end_run_file(ExitLevel::error, TXT(cant_write), run.msg_text_name, closed);
        run.msg_text.reset();
    }
    std::vector<PlannedPosting> planned;
    if (announce) planned = plan_postings(cfg, run, argc, argv);
    std::vector<PostingTarget> targets;
    for (const PlannedPosting& posting : planned) targets.push_back(target_of(posting));
    const std::vector<size_t> postings = ledger.start(cfg, run, targets);
    const bool text_message = std::any_of(
        planned.begin(), planned.end(), [](const auto& p) { return p.kind == Section::announce; });
    make_owed_postings(cfg, run, ledger, text_message);
    for (size_t i = 0; i < planned.size(); ++i) make_posting(planned[i], run, ledger, postings[i]);
}

// The summary of the failures the run went on after: empty when there were none.
std::string failure_summary(const RunState& run) {
    std::string text;
    if (run.areas_skipped > 0) text += format_text(TXT(summary_areas_skipped), run.areas_skipped);
    if (run.postings_failed > 0)
        text += format_text(TXT(summary_postings_failed), run.postings_failed);
    if (run.files_not_moved > 0)
        text += format_text(TXT(summary_files_not_moved), run.files_not_moved);
    if (run.backups_refused > 0)
        text += format_text(TXT(summary_backups_refused), run.backups_refused);
    if (run.run_files_left > 0)
        text += format_text(TXT(summary_run_files_left), run.run_files_left);
    if (run.areas_waiting > 0) text += format_text(TXT(summary_areas_waiting), run.areas_waiting);
    if (run.sources_unread > 0)
        text += format_text(TXT(summary_sources_unread), run.sources_unread);
    text += lost_lines_summary(run.output.lost);
    if (run.run_file_unreadable) text += TXT(summary_run_file_unreadable);
    return text;
}

// The warnings of the run, which leave its exit level as it is: empty when there were
// none.
std::string warning_summary(const RunState& run) {
    const unsigned cut = run.description_cuts.count();
    return cut > 0 ? format_text(TXT(summary_texts_cut), cut) : std::string();
}

// The command line's first pass. The help screen is shown for the help switch, and
// before a bad option ends the run.
CmdlineResult read_command_line(RunState& run, Config& cfg, int argc, char** argv) {
    try {
        const CmdlineResult result = cmdline_first(cfg, run.all_lists, run.all_netmail,
                                                   run.all_echomail, run.all_squish, argc, argv);
        if (result == CmdlineResult::help_asked) show_help();
        return result;
    } catch (const RunEnd&) {
        show_help();
        throw;
    }
}

// The start-up: the screen, the handlers, the home directory, the start-up log, the
// command line, and the configuration read and checked. The configuration is complete
// when it returns; from then on the run reads it, and only a numbered definition read
// over it takes its place.
void start_up(RunState& run, Config& cfg, int argc, char** argv) {
    // Screen and banner, the break and critical-error handlers, today's date.
    show_start_screen();
    install_critical_error_handler();
    dos::set_break_hook(control_break);
    dos::set_break_checking(true);
    run.today_day = uint16_t(dos::now() / 86400);

    find_home_dir(run);
    find_temp_dir(cfg);
    open_startup_log(run);
    // The start-up is logged in full (and so stays a configuration without [SYSTEM]).
    cfg.system_cfg.log_level = log_level_number(LogLevel::debug);
    apply_output_settings(cfg, run.work_dir);

    begin_startup_reports();
    logprintf(LogLevel::screen, "\n\n\n\n");
    report_memory_setting();

    run.share_active = dos::kShareLoaded ? 1 : 0;
    run.cpu_text = cpu_name();
    logprintf(LogLevel::debug, TXT(dos_cpu_detected), dos::kDosMajor, dos::kDosMinor,
              run.cpu_text.c_str());
    if (run.share_active) logprintf(LogLevel::debug, "%s", TXT(shared_environment));

    // Another copy on this home runs to its end first: its lastrun.kvr is this run's.
    run.home_lock = lock_home_dir(run.home_dir);
    read_last_run(run);
    allocall(run.buffers);

    if (argc <= 1) {
        logprintf(LogLevel::debug, "%s", TXT(no_parameters));
    } else if (read_command_line(run, cfg, argc, argv) == CmdlineResult::help_asked) {
        // The help screen ends the program at once.
        drop_startup_log(run);
        close_screen();
        std::exit(1);
    }

    begin_run_reports();
    // A silent run shows no progress windows.
    if (cfg.silent == 0) run.shown_progress = screen_progress();

    read_configuration(run, cfg, argc, argv);
    apply_output_settings(cfg, run.work_dir);
    logprintf(LogLevel::screen, "%s", TXT(checking_configuration));

    open_log_file(run, cfg);
    write_log_banner(run, cfg);
    drop_startup_log(run);

    int problems = check_configuration(cfg, run.home_dir);
    if (problems > 0) end_run(ExitLevel::error, format_text(TXT(path_file_errors), problems));
}

// What the run derives from the checked configuration before its main pass: whether
// it makes a message, the work directory, the sort file, the announcement text, and
// the old files list read.
void prepare_run(RunState& run, const Config& cfg, PostingLedger& ledger) {
    run.create_message = cfg.announce_cfg.create_message;
    if (!dos::path_exists(cfg.announce_cfg.list_file)) {
        logprintf(LogLevel::detail, "%s", TXT(no_old_list));
        run.create_message = 0;
        run.no_old_list = 1;
    }

    // What an earlier run posted without writing its old files list, and what it still
    // owes a base, read before anything of that run is cleared away.
    if (!ledger.read(cfg, run)) run.run_file_unreadable = true;
    make_work_dir(run, cfg);
    place_sort_file(run, cfg);
    begin_worklist(run);

    if (run.create_message) {
        run.msg_text_name =
            format_text("%stmp%05u.msg", run.work_dir.c_str(), dos::process_number());
        auto opened = dos::DosFile::open(run.msg_text_name, "wt", dos::ShareMode::deny_all,
                                         dos::LinkRule::refuse);
        if (!opened) {
            end_run_file(ExitLevel::error, TXT(cant_open), shown_lowname(run.msg_text_name),
                         opened.status());
        }
        run.msg_text = std::move(opened).take();
    }

    const bool strict = cfg.announce_cfg.scan_mode == 1;
    const Capacities caps =
        calcmem(strict ? 17 : 13, 6400, run.sort_file,
                records_in_one_block(strict ? kOldRecordStrict : kOldRecordNormal));
    read_oldfiles(old_files_list(run), cfg, run, caps);
}

// `cfg` is the configuration in use: each numbered definition read takes its place.
[[noreturn]] void run_steps(RunState& run, Config& cfg, PostingLedger& ledger, int argc,
                            char** argv) {
    start_up(run, cfg, argc, argv);
    prepare_run(run, cfg, ledger);
    run_main_pass(run, cfg);

    report_totals(run, cfg);
    if (cfg.list_cfg.create_file_list)
        run_sections(cfg, run, Section::filelist, run.list_number, run.all_lists, "L", argc, argv);

    end_run_reports();
    logprintf(LogLevel::screen, "%s", TXT(closing_down));
    free_lists(run);

    if (!cfg.system_cfg.areas_dir_list.empty()) {
        // A list that cannot be moved is reported by the move; the run goes on.
        move_file(dirlist_path(run), cfg.system_cfg.areas_dir_list);
    }

    const uint32_t new_files = run.totals.new_files;
    ExitLevel level = ExitLevel::no_messages;
    // A file of the run that could not be read leaves the messages, the old files list
    // and the posting record as they are.
    if (!run.run_file_unreadable) {
        const bool announce = run.create_message && enough_new_files(cfg, new_files);
        if (run.create_message && (announce || ledger.owes())) {
            make_messages(run, cfg, ledger, argc, argv, announce);
            if (announce || run.postings_made > 0) level = ExitLevel::messages_created;
        }
        // The files count as announced when a message carried them; when every posting
        // failed they wait for the next run.
        const bool rebuilt = write_newfiles(old_files_list(run), cfg, run, new_files,
                                            ledger.carried(), run.unread_areas);
        // A file the old files list is rebuilt from that could not be read leaves the
        // record as it stands too. The files an earlier run carried stay on record
        // while the list holds no area this run read.
        if (!run.run_file_unreadable)
            ledger.finish(!run.unread_areas.empty() || !rebuilt);
    }
    const std::string summary = failure_summary(run);
    const std::string warnings = warning_summary(run);
    if (!summary.empty() || run.run_file_unreadable)
        exit_program(run, cfg, ExitLevel::error, summary + warnings);
    exit_program(run, cfg, level, warnings);
}

}  // namespace

void run_main(int argc, char** argv) {
    static RunState run;
    static Config cfg;
    // The posting ledger belongs to the run: the message step is handed it, the old
    // files list asks it for the files an earlier run posted, and the exit routine
    // whether the notify message's base waits for a take-back.
    static PostingLedger ledger;
    use_output(run.output);
    run.postings = &ledger;
    old_files_list(run).carried_by(&ledger);
    dos::ensure_standard_descriptors();
    dos::keep_freed_memory();
    dos::install_break_handlers();
    dos::faults::arm_from_environment();
    dos::arena_init();
    // DESCRIPT.ION is kept hidden, as DOS keeps it: the scan for new files never
    // takes it for an upload.
    dos::add_hidden_name("descript.ion");
    open_screen();
    report_hook() = [](std::string_view text) { logtext(LogLevel::main, text); };
    // A cron run's sysop reads the log: the lookup's warning goes there too.
    dos::set_ambiguity_report(
        [](const std::string& dir, std::string_view name, const std::string& chosen) {
            const std::string given(name);
            logprintf(LogLevel::main, TXT(several_names_match), dir.c_str(), given.c_str(),
                      chosen.c_str());
        });
    run_or_exit(run, cfg, [&] { run_steps(run, cfg, ledger, argc, argv); });
    std::abort();  // run_steps always ends in the exit routine
}

}  // namespace kavrin
