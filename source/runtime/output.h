// Screen, log and notify output: logprintf (screen and log by output level),
// logfprintf (log only), notify_log (a line for the notify message), the colour
// tokens of template texts and the banner. Each sink shows in caret form (^G, ^[) the
// control bytes its reader would act on: the log every one but its line ends, colour
// kept; the notify log an ESC that is no colour; the screen's reports BEL, BS and CR.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/doserr.h"

namespace dos {
class DosFile;
}

namespace kavrin {

// Output levels. The log takes the levels up to LOGLEVEL (NORMAL main, FULL detail,
// DEBUG debug); the screen takes every level unless silent mode holds it to main.
enum class LogLevel : int {
    main = 0,
    detail = 1,
    debug = 2,
    screen = 255,  // the screen only, without the screen mark
};

constexpr int log_level_number(LogLevel level) {
    return static_cast<int>(level);
}

// A LOGLEVEL as the configuration keeps it (0 NORMAL, 1 FULL, 2 DEBUG).
constexpr LogLevel log_level_of(int configured) {
    return static_cast<LogLevel>(configured);
}

// What the output service takes from the configuration and the command line. The run
// sets it whenever these change (tests set it directly).
struct OutputSettings {
    LogLevel log_level = LogLevel::main;  // LOGLEVEL: the log takes the levels up to this one
    bool silent = false;      // silent mode: texts above the main level stay off the screen
    int notify_type = 0;      // NOTIFYMSGTYPE: without one no notify log is written
    std::string work_dir;     // the notify log's directory, with a trailing backslash;
                              // empty while the run has no work directory
    std::string time_format;  // TIMEFORMAT: the time in front of exit messages in the log
};

// The lines the logs could not take (a failed open or write). The first failure of
// each log file is reported; the lines lost after it are only counted, and a run that
// lost any ends as a failed one.
struct LostLines {
    unsigned log = 0;     // of the run log: the start-up log, then the log file
    unsigned notify = 0;  // of the notify log
    // The host paths of the logs whose failure was reported last.
    std::string log_reported;
    std::string notify_reported;
};
// The lines of the run's summary that count the lines the logs lost; empty for none.
std::string lost_lines_summary(const LostLines& lost);

// Lines held back while a hold is on (hold_output): their texts back to back in one
// buffer, which the service keeps and reuses from hold to hold.
struct HeldLines {
    enum class Kind : uint8_t { shown, logged, noted };  // logprintf, logfprintf, notify
    struct Line {
        Kind kind;
        LogLevel level;
        bool change;  // a report of a change (report_change)
        uint32_t at;  // where its text begins in `text`
        uint32_t size;
    };
    std::vector<Line> lines;
    std::string text;
    bool holding = false;
    bool change = false;  // the lines being made report a change
};

// The output service. `log_stream` is the open log (the start-up log at first, then
// the log file).
struct Output {
    dos::DosFile* log_stream = nullptr;
    OutputSettings settings;
    LostLines lost;
    // While set, every text of the main level is kept here as well (the check after
    // reading puts its reports into the configuration's error log).
    std::vector<std::string>* main_copy = nullptr;
    // Notify lines noted while the run has no work directory, each with its line end.
    // The notify log lies only there: one in the temporary directory itself could be a
    // file another user put there under the name it would have.
    std::vector<std::string> notify_waiting;
    HeldLines held;
};
// The output service in use. The run owns its own and hands it over at its start;
// logprintf and its kin are called from every folder at some two hundred places, and
// reach the run's service through this one pointer rather than taking it as an
// argument each. Without a run (the installer, the tests) a standing service serves.
Output& output();
// Makes `service` the one in use; stop_using_output(service) gives it up again (the
// standing service serves after it).
void use_output(Output& service);
void stop_using_output(const Output& service);

// Formats and shows/logs by level; returns the characters written to the screen.
int logprintf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vlogprintf(LogLevel level, const char* format, va_list args);
// Shows and logs a finished text (never used as a format).
void logtext(LogLevel level, std::string_view text);
// Shows a screen text (as level screen) whose counter at its end the texts after it
// redraw in place (a message's part counter: "\b\b\b\b\b\b\b\b%03u/%03u) \b"). Its
// line stays open and the cursor stands on its last character, where such a text
// backs up from and comes back to. A report of another level begins on a line of its
// own; close_counter_line ends the line unless a report ended it already.
void open_counter_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void close_counter_line();
void logfprintf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void notify_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends a finished text as a line to the notify log.
void notify_text(std::string_view text);
// Shows and logs a finished text (level main) and appends it to the notify log: a
// report the sysop looks for in both.
void log_and_notify(std::string_view text);
// Shows and logs a text by level and appends it to the notify log: the report of a
// change the run made, which a hold whose changes do not stand drops.
void report_change(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Holds back every line of the log, of the notify log and of the screen (its own texts
// of level screen aside) from now on, in their order, until release_output.
void hold_output();
// Ends a hold: writes the lines held in their order, when `changes_stand` is false
// without the reports of a change.
void release_output(bool changes_stand);
// Writes the notify lines that waited for the work directory into the notify log
// there, once the settings name one.
void write_waiting_notify_lines();
// Writes a finished text into the log, trimmed and unwrapped, with the current time
// in the TIMEFORMAT form in front (exit messages and internal-failure reports).
void log_with_timeformat(std::string_view text, size_t room);
// Writes a finished text into the log as it is (no time, no wrap, no line end added)
// when a log is open: the exit routine's closing lines.
void log_plain(std::string_view text);
// A write that the open log `log` failed: the text is counted as lost, and the failure
// is shown on the console when it is the first of that file, unless the caller
// reports it itself (`caller_reports`).
void log_write_failed(const dos::DosFile& log, const dos::Status& failure,
                      bool caller_reports = false);
// The notify log's path ("%snot%05u.log" in the work directory).
std::string notify_log_path();

// Console form of a text: tabs to 8 blanks, LF to CR LF, a final CR LF unless the
// text ends in CR, LF or BS; at most 256 characters are produced before the end.
void console_prepare(std::string& text);
// Writes a text to the console as it is (no mark, no wrap).
void console_write(std::string_view text);

void expand_colortokens(std::string& ansi, std::string& plain, std::string_view text);

void show_banner();

}  // namespace kavrin
