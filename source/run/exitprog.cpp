// The exit routine.
#include "run/exitprog.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "config/cfg_table.h"
#include "config/output_settings.h"
#include "filebase/fileline.h"
#include "files/filemove.h"
#include "files/pathcheck.h"
#include "files/workdir.h"
#include "msgbase/messagebase.h"
#include "msgbase/msgtext.h"
#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "run/critical.h"
#include "run/runlog.h"
#include "run/sections.h"
#include "run/workbuffers.h"
#include "runtime/buildinfo.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/textformat.h"
#include "ui/runscreen.h"

namespace kavrin {
namespace {

constexpr const char* kLastRunMarker = "\"The Quessamire\" V1.11-1";

// The marker is replaced as a whole: a crash leaves the old one or the new one. An old
// marker that cannot be replaced is reported; a new one that cannot be written is not.
void renew_lastrun(const RunState& run) {
    std::string path = run.home_dir + "lastrun.kvr";
    auto file = dos::ReplaceFile::open(path, "wt");
    if (!file) {
        std::string text = file_error_text(TXT(unable_remove), path, file.status());
        logtext(LogLevel::screen, text);
        log_plain(text);
        return;
    }
    // A new marker that cannot be written stays missing, silently: the old one is
    // still in place, or none is.
    if (file->file().write_text(kLastRunMarker))
        dos::set_aside(file->commit(), "a marker not renewed leaves the old one or none");
}

void sound_level(ExitLevel level) {
    if (level == ExitLevel::error) {
        dos::tone(2000, 500);
    } else if (level == ExitLevel::fatal) {
        dos::tone(2000, 500);
        dos::tone(1000, 500);
    }
}

// Posts the notify message `msg` of `kind` into `where`, unless a cut-off posting
// waits to be taken back there (then it is not posted, reported: the log holds what it
// says); true when it was posted. No record keeps it.
bool post_notify_message(RunState& run, const Config& cfg, Section kind, const MsgCfg& msg,
                         const std::string& where) {
    const std::unique_ptr<MessageBase> base = message_base(kind, where);
    return post_unless_waiting(*base, cfg, msg, notify_log_path(), run, run.postings, nullptr,
                               true) == PostResult::posted;
}

// The notify log sent as a text file shows each byte 1 as the stand-in (a mail program
// takes the file in as it is). False after a reported failure to read or rewrite it.
bool replace_control_bytes(const std::string& path) {
    std::string text;
    {
        auto in = dos::DosFile::open(path, "rb", dos::ShareMode::deny_write);
        if (!in) {
            logtext(LogLevel::main, file_error_text(TXT(cant_open), path, in.status()));
            return false;
        }
        if (const dos::Status read = in->read_rest(text); !read) {
            logtext(LogLevel::main, file_error_text(TXT(cant_read), path, read));
            return false;
        }
    }
    if (text.find('\x01') == std::string::npos) return true;
    show_control_bytes(text);
    auto out = dos::ReplaceFile::open(path, "wb");
    if (!out) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, out.status()));
        return false;
    }
    dos::Status written = out->file().write_text(text);
    if (written) written = out->commit();
    if (!written) logtext(LogLevel::main, file_error_text(TXT(cant_write), path, written));
    return written.ok();
}

// Delivers the notify log to the sysop by the first type bit set; true when it was
// delivered. The message is made from a copy of the configuration in use, addressed
// to the sysop and without the announcement's header and footer files.
bool post_notify(RunState& run, const Config& in_use) {
    logprintf(LogLevel::detail, "%s", TXT(creating_notify));
    Config cfg = in_use;
    cfg.announce_cfg.output.header_files.clear();
    cfg.announce_cfg.output.footer_files.clear();
    const int type = cfg.system_cfg.notify_type;
    const SystemCfg& system = cfg.system_cfg;
    auto address_to_sysop = [&system](MsgCfg& msg) {
        init_message_header(msg, system);
        msg.from = kProductName;
        msg.to = system.sysop_name;
        msg.subject = TXT(notify_subject);
    };
    if (type & kMsgFido) {
        MsgCfg& msg = cfg.netmail_cfg;
        address_to_sysop(msg);
        msg.attr = 0x0101;  // PVT, LOC
        msg.area_path = system.notify_area;
        return post_notify_message(run, cfg, Section::netmail, msg, msg.area_path);
    }
    if (type & kMsgEcho) {
        MsgCfg& msg = cfg.echomail_cfg;
        address_to_sysop(msg);
        msg.origin = "\r";  // no Origin line
        msg.attr = 0x60;
        // A board number outside 1-200 is refused by the posting with a report.
        msg.board = unsigned(std::max<int32_t>(0, to_long(system.notify_area)));
        return post_notify_message(run, cfg, Section::echomail, msg, cfg.announce_cfg.echo_path);
    }
    if (type & kMsgSquish) {
        MsgCfg& msg = cfg.squish_cfg;
        address_to_sysop(msg);
        msg.origin = "\r";  // no Origin line
        msg.attr = 0x0100;  // LOC
        msg.area_path = system.notify_area;
        return post_notify_message(run, cfg, Section::squish, msg, msg.area_path);
    }
    if (type & kMsgText) {
        // A failure to rewrite or to move the file is reported where it happens.
        const std::string notify_log = notify_log_path();
        return replace_control_bytes(notify_log) && move_file(notify_log, system.notify_area);
    }
    return true;  // no type to deliver it by
}

NotifyPoster& notify_poster() {
    static NotifyPoster poster = post_notify;
    return poster;
}

void remove_work_dir(const RunState& run) {
    if (run.work_dir.empty()) return;
    std::string dir = run.work_dir;
    strip_trailing_backslashes(dir);
    // What could not be removed inside is reported by the removal, and keeps the
    // directory.
    if (!delete_tree(dir, true)) return;
    const dos::Status removed = dos::remove_directory(dir);
    if (!removed && !removed.is(dos::DosError::file_not_found))
        logtext(LogLevel::screen, file_error_text(TXT(unable_remove), dir, removed));
}

// A run that ends before its work directory exists kept its notify lines in memory:
// a work directory is made for the notify log the message is made from. Without one
// the lines are lost, reported once.
void make_work_dir_for_notes(RunState& run, const Config& cfg) {
    Output& out = output();
    if (!run.work_dir.empty() || out.notify_waiting.empty()) return;
    dos::Result<std::string> dir = make_temp_dir(cfg.system_cfg.temp_path);
    if (!dir) {
        out.lost.notify += static_cast<unsigned>(out.notify_waiting.size());
        out.notify_waiting.clear();
        const std::string path = cfg.system_cfg.temp_path + "temp\\";
        logtext(LogLevel::main, file_error_text(TXT(cant_create), path, dir.status()));
        return;
    }
    run.work_dir = std::move(dir).value();
    apply_output_settings(cfg, run.work_dir);
}

// A report of the routine: shown, written into the log with the TIMEFORMAT time in
// front, and, when `noted`, added to the notify log.
void report_exit_text(const std::string& text, bool noted) {
    if (text.empty()) return;
    logtext(LogLevel::screen, text);
    log_with_timeformat(text, 256);
    if (noted) notify_text(text);
}

// The failures the caller's summary could not count: lines a log lost in this routine
// (the summary itself, a report of the routine) and a notify message that was not
// delivered (`notify_lost`). A run that was to end well ends as a failed one: its
// level accounts for every line a log lost before the exit line. What failed is
// reported as the summary reports it, wherever a line can still be written (into
// the notify log as well when `noted`); lines lost by a run that fails anyway are in
// its summary already.
ExitLevel account_exit_failures(ExitLevel level, bool notify_lost, bool noted) {
    std::string text;
    if (level < ExitLevel::error) text += lost_lines_summary(output().lost);
    if (notify_lost) text += TXT(summary_notify_not_delivered);
    if (text.empty()) return level;
    report_exit_text(text, noted);
    return std::max(level, ExitLevel::error);
}

std::string exit_line_of(ExitLevel level) {
    return format_text(TXT(exiting_with), exit_level_text(level), level_number(level));
}

}  // namespace

void set_notify_poster(NotifyPoster poster) {
    notify_poster() = poster ? poster : post_notify;
}

const char* exit_level_text(ExitLevel level) {
    switch (level) {
        case ExitLevel::messages_created:
            return TXT(level0_text);
        case ExitLevel::no_messages:
            return TXT(level1_text);
        case ExitLevel::error:
            return TXT(level2_text);
        case ExitLevel::fatal:
            return TXT(level3_text);
        default:
            return "\xFE";
    }
}

void exit_program(RunState& run, const Config& cfg, ExitLevel level, const std::string& text) {
    // The run may end anywhere, also while the configuration is read: the end reports
    // with the settings as far as they were read.
    apply_output_settings(cfg, run.work_dir);
    bool first_entry = !run.exit_entered;
    if (first_entry) {
        // A break from now on ends the process at once: the routine never restarts.
        dos::set_break_immediate();
        dos::set_break_checking(false);
    }
    // A run that ends before its log file is open ends in it all the same: the sysop
    // reads why there.
    end_in_log_file(run, cfg);

    report_exit_text(text, level > ExitLevel::no_messages);

    if (run.msg_text) {
        dos::set_aside(run.msg_text->close(),
                       "the announcement text of a run that ends here is posted nowhere");
        run.msg_text.reset();
    }

    renew_lastrun(run);
    level = account_exit_failures(level, false, true);

    unsigned seconds = unsigned(double(dos::ticks_since_start()) / 18.2);
    const std::string time_line = format_text(TXT(time_used), seconds / 60, seconds % 60);
    if (level != ExitLevel::no_messages) {
        notify_text(time_line);
        notify_text(exit_line_of(level));
    }

    if (first_entry && level != ExitLevel::interrupted && cfg.system_cfg.notify_type != 0)
        make_work_dir_for_notes(run, cfg);

    bool notify_lost = false;
    if (first_entry && level != ExitLevel::interrupted) {
        run.exit_entered = true;
        if (cfg.system_cfg.notify_type != 0 && !run.work_dir.empty() &&
            report_missing_path(notify_log_path(), "") == PathCheck::ok) {
            // A failure while posting enters the routine again; its level is the one
            // the process ends with.
            bool delivered = false;
            run_or_exit(run, cfg, [&] { delivered = notify_poster()(run, cfg); });
            notify_lost = !delivered;
        }
    }
    run.exit_entered = true;
    // The notify log is delivered or lost: what fails from here is reported in the log.
    level = account_exit_failures(level, notify_lost, false);

    // The log's closing lines are its last write. One that fails ends the run as a
    // failed one, as every line a log lost before does: the exit level is settled once
    // it was tried. The exit line in the log was made before and cannot say so; the
    // exit line on the screen, shown after the write, and the exit level do.
    std::tm tm = dos::local_time(dos::now());
    log_plain("\n" + time_line + "\n" + exit_line_of(level) + "\n" +
              format_text(TXT(terminated), tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                          tm.tm_min, tm.tm_sec));
    if (level < ExitLevel::error && output().lost.log > 0) level = ExitLevel::error;

    sound_level(level);
    // Two lines of their own, so that the screen's 80-column wrap never splits them.
    logtext(LogLevel::screen, time_line);
    logtext(LogLevel::screen, exit_line_of(level));

    free_lists(run);
    freeall(run.buffers);
    output().log_stream = nullptr;
    if (run.log_file) {
        dos::set_aside(run.log_file->close(),
                       "its last lines were flushed above; the process ends next");
        run.log_file.reset();
    }

    remove_work_dir(run);

    restore_critical_error_handler();
    close_screen();
    std::exit(level_number(level));
}

void run_or_exit(RunState& run, const Config& cfg, const std::function<void()>& step) {
    try {
        step();
    } catch (const RunEnd& end) {
        exit_program(run, cfg, end.level, end.text);
    } catch (const std::exception& e) {
        exit_program(run, cfg, ExitLevel::fatal, format_text(TXT(internal_error), e.what()));
    } catch (...) {
        exit_program(run, cfg, ExitLevel::fatal, format_text(TXT(internal_error), "?"));
    }
}

}  // namespace kavrin
