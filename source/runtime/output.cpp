// Screen, log and notify output.
#include "runtime/output.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/process.h"
#include "runtime/buildinfo.h"
#include "runtime/messages.h"
#include "runtime/runend.h"
#include "text/linewrap.h"
#include "text/termbytes.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

const OutputSettings& settings() {
    return output().settings;
}

// The screen mark in front of every screen text of levels 0, 1 and 2.
constexpr const char* kScreenMark = "\xFE ";

// Formats onto the end of `out`.
void vformat_onto(std::string& out, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    const size_t at = out.size();
    out.resize(at + size_t(n));
    std::vsnprintf(out.data() + at, size_t(n) + 1, format, args);
}

std::string vformat(const char* format, va_list args) {
    std::string out;
    vformat_onto(out, format, args);
    return out;
}

// The current time by a strftime pattern, at most `room` - 1 characters.
std::string clock_text(const char* pattern, size_t room) {
    if (room == 0) return {};
    std::string out(room, '\0');
    out.resize(dos::format_time(out.data(), room, pattern, dos::local_time(dos::now())));
    return out;
}

// The time in front of every log line.
std::string clock_stamp() {
    return clock_text("%H:%M:%S ", 16);
}

bool log_open() {
    return output().log_stream != nullptr;
}

bool log_takes(LogLevel level) {
    return log_open() && level <= settings().log_level;
}

// Counts `lines` lost by the log file `path`; true when its failure is to be reported,
// as the first one of that file.
bool first_loss(unsigned& lost, std::string& reported, const std::string& path,
                unsigned lines = 1) {
    lost += lines;
    if (reported == path) return false;
    reported = path;
    return true;
}

// Writes a text into the open log and puts it out at once, so that a log cut off by
// the end of the process holds every line before it.
void write_log(std::string_view text, std::string_view end = {}) {
    dos::DosFile* log = output().log_stream;
    dos::Status written = log->write_text(text);
    if (written && !end.empty()) written = log->write_text(end);
    if (written) written = log->flush();
    if (!written) log_write_failed(*log, written);
}

void write_log_line(const std::string& line) {
    write_log(line, "\n");
}

// Writes `text`, a log line with its time in front, wrapped and its control bytes in
// caret form.
void write_wrapped_log_line(std::string& text) {
    show_in_caret_form(text, kLogShows);
    std::string wrapped;
    wrap_plain(wrapped, text, 78, 9);
    write_log_line(wrapped);
}

// A line left open for a counter is ended first.
void begin_own_line() {
    if (con::wherex() != 1) console_write("\r\n");
}

// Tabs to blanks and line feeds to CR LF, at most 256 characters produced.
void expand_for_console(std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (out.size() >= 256) break;
        if (c == '\t')
            out.append(8, ' ');
        else if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    text.swap(out);
}

enum class LineEnd { added, left_open };

void screen_text(LogLevel level, std::string text, LineEnd end = LineEnd::added) {
    bool marked = level != LogLevel::screen;
    if (marked) {
        begin_own_line();
        // A report's own formats hold none of the bytes the console acts on; one that
        // a name or a text from outside brings is shown, not acted on.
        show_in_caret_form(text, kScreenReportShows);
        text.insert(0, kScreenMark);
    }
    if (text.size() > 80) {
        std::string wrapped;
        wrap_plain(wrapped, text, 80, marked ? 2 : 0);
        text.swap(wrapped);
    }
    if (end == LineEnd::added) {
        console_prepare(text);
    } else {
        expand_for_console(text);
    }
    console_write(text);
}

void log_text(std::string text) {
    trim(text);
    text.insert(0, clock_stamp());
    write_wrapped_log_line(text);
}

// Appends `lines` lines (`text`, each ended by a line feed) to the notify log in the
// work directory. It is opened for each line, so that it is complete whenever the run
// ends, and never through a link.
void write_notify(const std::string& text, unsigned lines) {
    std::string path = notify_log_path();
    auto file = dos::DosFile::open(path, "at", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    dos::Status written = file ? file->write_text(text) : file.status();
    if (file && written) written = file->close();
    if (written) return;
    LostLines& lost = output().lost;
    if (first_loss(lost.notify, lost.notify_reported, path, lines)) {
        const char* format = file ? TXT(cant_write) : TXT(cant_open);
        logtext(LogLevel::main, file_error_text(format, path, written));
    }
}

// A line waits in memory while the run has no work directory.
void append_notify(std::string line) {
    if (settings().notify_type == 0) return;
    show_in_caret_form(line, kMessageShows);
    line += '\n';
    if (settings().work_dir.empty()) {
        output().notify_waiting.push_back(std::move(line));
        return;
    }
    write_notify(line, 1);
}

HeldLines& held() {
    return output().held;
}

bool holding(LogLevel level) {
    return held().holding && level != LogLevel::screen;
}

// Notes the held line of `kind` whose text was put at `at` of the held texts, up to
// their end.
void note_held(HeldLines& h, HeldLines::Kind kind, LogLevel level, size_t at) {
    h.lines.push_back({kind, level, h.change, uint32_t(at), uint32_t(h.text.size() - at)});
}

// Keeps a line of `kind` while the output is held, its text formatted straight into
// the buffer of held texts.
void hold_line(HeldLines::Kind kind, LogLevel level, const char* format, va_list args) {
    HeldLines& h = held();
    const size_t at = h.text.size();
    vformat_onto(h.text, format, args);
    note_held(h, kind, level, at);
}

void hold_text(HeldLines::Kind kind, LogLevel level, std::string_view text) {
    HeldLines& h = held();
    const size_t at = h.text.size();
    h.text.append(text);
    note_held(h, kind, level, at);
}

// A text shown and logged by level, as logprintf puts it out.
int put_text(LogLevel level, std::string text) {
    int shown = 0;
    if (!settings().silent || level == LogLevel::main || level == LogLevel::screen) {
        shown = int(text.size());
        screen_text(level, text);
    }
    if (level == LogLevel::main && output().main_copy) output().main_copy->push_back(text);
    if (log_takes(level)) log_text(std::move(text));
    return shown;
}

// A text written into the log with the time in front, as logfprintf puts it out.
void put_log_line(std::string text) {
    text.insert(0, clock_stamp());
    trim(text);
    write_wrapped_log_line(text);
}

void vnotify_log(const char* format, va_list args) {
    if (settings().notify_type == 0) return;
    if (held().holding) {
        hold_line(HeldLines::Kind::noted, LogLevel::main, format, args);
        return;
    }
    std::string pattern = format;
    trim(pattern);
    append_notify(vformat(pattern.c_str(), args));
}

}  // namespace

namespace {

Output* service_in_use = nullptr;

}  // namespace

Output& output() {
    if (service_in_use) return *service_in_use;
    static Output standing;
    return standing;
}

void use_output(Output& service) {
    service_in_use = &service;
}

void stop_using_output(const Output& service) {
    if (service_in_use == &service) service_in_use = nullptr;
}

int vlogprintf(LogLevel level, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    if (holding(level)) {
        hold_line(HeldLines::Kind::shown, level, format, copy);
        va_end(copy);
        return 0;
    }
    std::string text = vformat(format, copy);
    va_end(copy);
    return put_text(level, std::move(text));
}

int logprintf(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int shown = vlogprintf(level, format, args);
    va_end(args);
    return shown;
}

void logtext(LogLevel level, std::string_view text) {
    logprintf(level, "%.*s", int(text.size()), text.data());
}

void open_counter_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    screen_text(LogLevel::screen, std::move(text), LineEnd::left_open);
    // Back onto the last character: on the row above when it filled its row.
    if (con::wherex() > 1) {
        con::gotoxy(con::wherex() - 1, con::wherey());
    } else if (con::wherey() > 1) {
        const con::TextState window = con::save_state();
        con::gotoxy(window.right - window.left + 1, con::wherey() - 1);
    }
}

void close_counter_line() {
    begin_own_line();
}

void logfprintf(LogLevel level, const char* format, ...) {
    if (!log_takes(level)) return;
    if (holding(level)) {
        va_list args;
        va_start(args, format);
        hold_line(HeldLines::Kind::logged, level, format, args);
        va_end(args);
        return;
    }
    // The time goes into the pattern before it is trimmed, so an empty format writes
    // the time alone and the format's own leading blanks stay behind the time.
    std::string pattern = clock_stamp() + format;
    trim(pattern);
    va_list args;
    va_start(args, format);
    std::string text = vformat(pattern.c_str(), args);
    va_end(args);
    write_wrapped_log_line(text);
}

void notify_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vnotify_log(format, args);
    va_end(args);
}

void notify_text(std::string_view text) {
    if (settings().notify_type == 0) return;
    if (held().holding) {
        hold_text(HeldLines::Kind::noted, LogLevel::main, text);
        return;
    }
    std::string line(text);
    trim(line);
    append_notify(std::move(line));
}

void report_change(LogLevel level, const char* format, ...) {
    HeldLines& h = held();
    h.change = true;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    vlogprintf(level, format, copy);
    va_end(copy);
    vnotify_log(format, args);
    va_end(args);
    h.change = false;
}

void hold_output() {
    held().holding = true;
}

void release_output(bool changes_stand) {
    HeldLines& h = held();
    // What is written now (and any report of its failure) is written at once.
    h.holding = false;
    for (const HeldLines::Line& line : h.lines) {
        if (line.change && !changes_stand) continue;
        std::string text = h.text.substr(line.at, line.size);
        switch (line.kind) {
            case HeldLines::Kind::shown:
                put_text(line.level, std::move(text));
                break;
            case HeldLines::Kind::logged:
                if (log_takes(line.level)) put_log_line(std::move(text));
                break;
            case HeldLines::Kind::noted:
                trim(text);
                append_notify(std::move(text));
                break;
        }
    }
    h.lines.clear();
    h.text.clear();
}

void log_and_notify(std::string_view text) {
    logtext(LogLevel::main, text);
    notify_text(text);
}

void write_waiting_notify_lines() {
    Output& out = output();
    if (out.settings.work_dir.empty() || out.notify_waiting.empty()) return;
    std::string text;
    for (const std::string& line : out.notify_waiting) text += line;
    const auto lines = static_cast<unsigned>(out.notify_waiting.size());
    out.notify_waiting.clear();
    if (out.settings.notify_type != 0) write_notify(text, lines);
}

void log_with_timeformat(std::string_view text, size_t room) {
    if (!log_open()) return;
    std::string line(text);
    trim(line);
    show_in_caret_form(line, kLogShows);
    line.insert(0, clock_text(settings().time_format.c_str(), room));
    write_log_line(line);
}

void log_plain(std::string_view text) {
    if (!log_open()) return;
    std::string shown(text);
    show_in_caret_form(shown, kLogShows);
    write_log(shown);
}

void log_write_failed(const dos::DosFile& log, const dos::Status& failure, bool caller_reports) {
    LostLines& lost = output().lost;
    if (!first_loss(lost.log, lost.log_reported, log.host_path()) || caller_reports) return;
    // Straight to the console: the log cannot take its own report. The open log names
    // itself, the start-up log and the log file alike.
    console_write(file_error_text(TXT(cant_write), log.host_path(), failure) + "\r\n");
}

std::string notify_log_path() {
    return format_text("%snot%05u.log", settings().work_dir.c_str(), dos::process_number());
}

void console_prepare(std::string& text) {
    expand_for_console(text);
    char last = text.empty() ? '\0' : text.back();
    if (last != '\r' && last != '\n' && last != '\b') text += "\r\n";
}

void console_write(std::string_view text) {
    con::cputs(text);
}

void expand_colortokens(std::string& ansi, std::string& plain, std::string_view text) {
    struct Token {
        const char* name;
        const char* sequence;
    };
    static const Token kTokens[] = {
        {"%NORMAL%", "\x1b[0m"},    {"%BRIGHT%", "\x1b[1m"},     {"%BLINK%", "\x1b[5m"},
        {"%INVERS%", "\x1b[7m"},    {"%RESET%", "\x1b[8m"},      {"%CLRSCR%", "\x1b[2J"},
        {"%FGBLACK%", "\x1b[30m"},  {"%FGRED%", "\x1b[31m"},     {"%FGGREEN%", "\x1b[32m"},
        {"%FGYELLOW%", "\x1b[33m"}, {"%FGBLUE%", "\x1b[34m"},    {"%FGMAGENTA%", "\x1b[35m"},
        {"%FGCYAN%", "\x1b[36m"},   {"%FGWHITE%", "\x1b[37m"},   {"%BGBLACK%", "\x1b[40m"},
        {"%BGRED%", "\x1b[41m"},    {"%BGGREEN%", "\x1b[42m"},   {"%BGYELLOW%", "\x1b[43m"},
        {"%BGBLUE%", "\x1b[44m"},   {"%BGMAGENTA%", "\x1b[45m"}, {"%BGCYAN%", "\x1b[46m"},
        {"%BGWHITE%", "\x1b[47m"},
    };
    ansi.clear();
    plain.clear();
    size_t i = 0;
    while (i < text.size()) {
        const Token* found = nullptr;
        if (text[i] == '%') {
            for (const Token& token : kTokens) {
                size_t len = std::strlen(token.name);
                if (equal_ignore_case(text.substr(i, len), token.name)) {
                    found = &token;
                    break;
                }
            }
        }
        if (found) {
            ansi += found->sequence;
            i += std::strlen(found->name);
        } else {
            ansi += text[i];
            plain += text[i];
            ++i;
        }
    }
}

void show_banner() {
    uint8_t saved = con::text_attribute();
    con::textattr(uint8_t(11 | (4 << 4)));
    logprintf(LogLevel::screen, TXT(banner_name), build_cpu());
    con::textattr(saved);
    con::textcolor(10);
    logprintf(LogLevel::screen, TXT(banner_compiled), compile_date(), compile_time());
    con::textattr(saved);
}

std::string lost_lines_summary(const LostLines& lost) {
    std::string text;
    if (lost.log > 0) text += format_text(TXT(summary_log_lines_lost), lost.log);
    if (lost.notify > 0) text += format_text(TXT(summary_notify_lines_lost), lost.notify);
    return text;
}

}  // namespace kavrin
