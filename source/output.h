// Screen, log and notify output: logprintf (screen and log by output level),
// logfprintf (log only), notify_log (a line for the notify message), the colour
// tokens of template texts and the banner.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace dos {
class DosFile;
}

namespace kavrin {

// Output levels.
constexpr int kLevelMain = 0;
constexpr int kLevelDetail = 1;
constexpr int kLevelDebug = 2;
constexpr int kLevelScreen = 255;

// What the output service takes from the configuration and the command line. The run
// sets it whenever these change (tests set it directly).
struct OutputSettings {
    int log_level = 0;        // LOGLEVEL: the log takes the levels up to this one
    bool silent = false;      // silent mode: texts above the main level stay off the screen
    int notify_type = 0;      // NOTIFYMSGTYPE: without one no notify log is written
    std::string work_dir;     // the notify log's directory, with a trailing backslash
    std::string time_format;  // TIMEFORMAT: the time in front of exit messages in the log
};

// The output service. `log_stream` is the open log (the start-up log at first, then
// the log file).
struct Output {
    dos::DosFile* log_stream = nullptr;
    OutputSettings settings;
};
Output& output();

// Formats and shows/logs by level; returns the characters written to the screen.
int logprintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vlogprintf(int level, const char* format, va_list args);
// Shows and logs a finished text (never used as a format).
void logtext(int level, std::string_view text);
void logfprintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void notify_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends a finished text as a line to the notify log.
void notify_text(std::string_view text);
// Writes a finished text into the log, trimmed and unwrapped, with the current time
// in the TIMEFORMAT form in front (exit messages and internal-failure reports).
void log_with_timeformat(std::string_view text, size_t room);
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
