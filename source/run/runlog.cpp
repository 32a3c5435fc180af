// The run's log: the start-up log, the log file and the log a run ends in.
#include "run/runlog.h"

#include "filebase/fileline.h"
#include "files/filemove.h"
#include "files/pathcheck.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "runtime/buildinfo.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr const char* kDefaultLogName = "kavrin.log";

// A start-up log's name: "tmp", the five-digit process number, ".log".
bool is_startup_log_name(std::string_view name) {
    constexpr std::string_view kPrefix = "tmp";
    constexpr std::string_view kSuffix = ".log";
    constexpr size_t kDigits = 5;
    if (name.size() != kPrefix.size() + kDigits + kSuffix.size()) return false;
    if (!equal_ignore_case(name.substr(0, kPrefix.size()), kPrefix)) return false;
    if (!equal_ignore_case(name.substr(kPrefix.size() + kDigits), kSuffix)) return false;
    for (char c : name.substr(kPrefix.size(), kDigits)) {
        if (!is_digit(c)) return false;
    }
    return true;
}

// The log file LOGFILE names (kavrin.log when it names none), a bare name in the home
// directory.
std::string log_file_name(const Config& cfg, const std::string& home_dir) {
    std::string name = cfg.system_cfg.log_file.empty() ? kDefaultLogName : cfg.system_cfg.log_file;
    place_in_home(name, home_dir);
    return name;
}

// Opens the log file `name` to append and makes it the log. It carries texts others
// wrote (upload descriptions), so it is never appended to through a link.
dos::Status take_log_file(RunState& run, const std::string& name) {
    auto opened = dos::DosFile::open(name, "at", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!opened) return opened.status();
    run.log_file = std::move(opened).take();
    output().log_stream = run.log_file.get();
    return {};
}

// The banner line that begins a run's part of the log file.
dos::Status write_banner(dos::DosFile& log, const Config& cfg) {
    const std::string now = format_now(cfg.system_cfg.time_format.c_str(), 256);
    const std::string banner =
        format_text(TXT(log_banner), build_cpu(), compile_date(), compile_time(), now.c_str());
    dos::Status written = log.write_text(banner);
    if (written) written = log.flush();
    return written;
}

// Copies the start-up log from its beginning to the end of the log file. A read that
// fails is given back; a write that fails is reported once, as any of the log's, and
// its lost lines end the run at level 2.
dos::Status copy_startup_log(RunState& run) {
    dos::DosFile& log = *run.log_file;
    dos::DosFile& startup = *run.startup_log;
    dos::Status read = startup.flush();
    if (read) read = startup.seek(0);
    dos::Status written;
    char buffer[4096];
    while (read && written) {
        const dos::Result<size_t> n = startup.read(buffer, sizeof buffer);
        if (!n) read = n.status();
        if (!n || *n == 0) break;
        if (log.write(buffer, *n) != *n) written = log.failure();
    }
    if (written) written = log.flush();
    if (!written) log_write_failed(log, written);
    return read;
}

}  // namespace

// Created exclusively so that two nodes never share one; a taken name moves the
// process number on. A run holds its start-up log locked until it removes it: one that
// nobody holds was left by a run that was killed, and goes first.
void open_startup_log(RunState& run) {
    dos::remove_unlocked_files(run.home_dir, is_startup_log_name);
    dos::Status failure;
    for (int attempt = 0; attempt < 100; ++attempt) {
        run.startup_log_name =
            format_text("%stmp%05u.log", run.home_dir.c_str(), dos::process_number());
        auto opened = dos::DosFile::open(run.startup_log_name, "wxt+", dos::ShareMode::deny_write,
                                         dos::LinkRule::refuse);
        if (opened) {
            run.startup_log = std::move(opened).take();
            output().log_stream = run.startup_log.get();
            return;
        }
        failure = opened.status();
        if (!failure.is(dos::DosError::file_exists)) break;
        dos::set_process_number((dos::process_number() + 1) % 100000);
    }
    end_run_file(ExitLevel::error, TXT(cant_write), run.startup_log_name, failure);
}

void open_log_file(RunState& run, Config& cfg) {
    std::string& name = cfg.system_cfg.log_file;
    name = log_file_name(cfg, run.home_dir);
    if (check_dir(name, "LOGFILE") == PathCheck::missing)
        end_run_file(ExitLevel::error, TXT(cant_write), name, directory_failure(name));
    if (const dos::Status taken = take_log_file(run, name); !taken)
        end_run_file(ExitLevel::error, TXT(cant_write), name, taken);
}

void write_log_banner(RunState& run, const Config& cfg) {
    dos::DosFile& log = *run.log_file;
    if (const dos::Status written = write_banner(log, cfg); !written) {
        // The end reports it; the log's later failures are only counted.
        log_write_failed(log, written, true);
        end_run_file(ExitLevel::error, TXT(cant_write), cfg.system_cfg.log_file, written);
    }
    if (log_level_of(cfg.system_cfg.log_level) >= LogLevel::debug && run.startup_log) {
        if (const dos::Status read = copy_startup_log(run); !read)
            end_run_file(ExitLevel::error, TXT(cant_read), run.startup_log_name, read);
    }
}

void drop_startup_log(RunState& run) {
    if (!run.startup_log) return;
    if (output().log_stream == run.startup_log.get()) output().log_stream = nullptr;
    dos::set_aside(run.startup_log->close(),
                   "it goes with its lines: what a failed close would lose is not kept anyway");
    run.startup_log.reset();
    if (const dos::Status removed = remove_if_present(run.startup_log_name); !removed)
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), run.startup_log_name, removed));
}

// LOGFILE as far as the configuration was read: the reader reads on past the errors of
// lines, so a LOGFILE line anywhere in the file names the log, unless that line is wrong
// itself or the read ended before it (at an unknown section, or at the command line).
// Where that log cannot be opened (its directory missing, a link: the end reports why
// the run ended), kavrin.log in the home directory takes the run. The start-up log goes
// into it whole, whatever LOGLEVEL says: its lines are all the sysop learns of the run.
void end_in_log_file(RunState& run, const Config& cfg) {
    if (run.startup_log && !run.log_file) {
        const std::string configured = log_file_name(cfg, run.home_dir);
        std::string in_home = kDefaultLogName;
        place_in_home(in_home, run.home_dir);
        if (!take_log_file(run, configured) && in_home != configured)
            dos::set_aside(take_log_file(run, in_home), "without it the log stays silent");
        if (run.log_file) {
            dos::DosFile& log = *run.log_file;
            if (const dos::Status written = write_banner(log, cfg); !written) {
                log_write_failed(log, written);
            } else if (const dos::Status read = copy_startup_log(run); !read) {
                logtext(LogLevel::main,
                        file_error_text(TXT(cant_read), run.startup_log_name, read));
            }
        }
    }
    drop_startup_log(run);
}

}  // namespace kavrin
