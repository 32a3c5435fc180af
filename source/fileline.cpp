// Text forms of file entries: dates, the download counter, the file line and the
// breaking of a file line into output lines.
#include "fileline.h"

#include <algorithm>
#include <cstdio>

#include "decimal.h"
#include "filekey.h"
#include "justify.h"
#include "textcase.h"
#include "textedit.h"
#include "textformat.h"

namespace kavrin {

namespace {

constexpr size_t kDatePatternLetters = 20;          // letters of DATEFORMAT that count
constexpr size_t kTimeLen = 19;                     // a formatted file time
constexpr size_t kNameColumn = 13;                  // the name column of a file line
constexpr size_t kSizeColumn = 9;                   // "%8lu "
constexpr size_t kWrapLimit = kWrapBufferSize - 1;  // characters of wrapped output
constexpr int kKeepDizWidth = 78;                   // width of archive descriptions (KEEPDIZ)
constexpr int kCrContinuationWidth = 79;            // line width of CR-continued area files
constexpr int kMinLineStep = 5;                     // a continuation line takes at least this
constexpr int kAutoWrapSmart = 2;
constexpr char kProBoardMissing[] =
    "0 ?\?/?\?/?? ";  // "?\?" keeps "??/" from reading as a trigraph
constexpr char kProBoardDate[] = "%d/%m/%y ";

std::tm to_tm(const DosTm& d) {
    std::tm tm{};
    tm.tm_sec = d.sec;
    tm.tm_min = d.min;
    tm.tm_hour = d.hour;
    tm.tm_mday = d.mday;
    tm.tm_mon = d.mon;
    tm.tm_year = d.year;
    tm.tm_wday = d.wday;
    tm.tm_yday = d.yday;
    tm.tm_isdst = d.isdst;
    return tm;
}

// strftime of a file's own time, at most `max_chars` characters (nothing when the
// result would be longer).
void append_strftime(std::string& out, const char* pattern, const std::tm& tm, size_t max_chars) {
    char buffer[64];
    size_t room = std::min(max_chars + 1, sizeof buffer);
    size_t n = std::strftime(buffer, room, pattern, &tm);
    out.append(buffer, n);
}

// Whether the area file of this output gets its counter written by FIT.
bool counter_shown(const descr_format& format, const Config& cfg) {
    return format.dl_counter == kCounterFit ||
           (format.dl_counter != kCounterStrip &&
            cfg.maint_cfg.output.format.dl_counter == kCounterFit);
}

char at(const std::string& s, long i) {
    return (i >= 0 && static_cast<size_t>(i) < s.size()) ? s[static_cast<size_t>(i)] : '\0';
}

// A blank between two characters that are not white: where an area-file line may
// end under AUTOWRAP SMART, whose reader joins the lines again with one blank.
bool single_blank(const std::string& s, long j) {
    return j > 0 && at(s, j) == ' ' && !is_white(at(s, j - 1)) && at(s, j + 1) != '\0' &&
           !is_white(at(s, j + 1));
}

// Under AUTOWRAP SMART: the end of the line that begins at `p`. It stays `line_end`
// when a line feed or a single blank after `lo` lets the line end within it;
// otherwise the line runs on to the next line feed or single blank, or to the end
// of the text, but never past `cap`, where a word too long for any line is cut.
long smart_line_end(const std::string& s, long p, long lo, long line_end, long cap) {
    const long size = static_cast<long>(s.size());
    if (line_end >= size) return line_end;
    const size_t feed = s.find('\n', static_cast<size_t>(p));
    if (feed != std::string::npos && static_cast<long>(feed) <= line_end) return line_end;
    for (long j = line_end; j > lo; --j) {
        if (single_blank(s, j)) return line_end;
    }
    for (long j = line_end + 1; j < size && j < cap; ++j) {
        if (s[static_cast<size_t>(j)] == '\n' || single_blank(s, j)) return j;
    }
    return std::min(size, cap);
}

// Trims the text of `r` from `start` on (both ends); what lies before stays.
void trim_from(std::string& r, size_t start) {
    size_t end = r.size();
    while (end > start && is_white(r[end - 1])) --end;
    r.resize(end);
    size_t first = start;
    while (first < end && is_white(r[first])) ++first;
    r.erase(start, first - start);
}

// Justifies the text of `r` from `start` on to `width` characters.
void justify_from(std::string& r, size_t start, long width) {
    if (width <= 0 || start >= r.size()) return;
    static std::string part;  // reused: no allocation per line
    part.assign(r, start, std::string::npos);
    justify_line(part, static_cast<size_t>(width));
    r.replace(start, std::string::npos, part);
}

}  // namespace

std::string format_date(const SystemCfg& system, const std::tm& tm) {
    std::string out;
    size_t letters = std::min(system.date_format.size(), kDatePatternLetters);
    for (size_t i = 0; i < letters; ++i) {
        char letter = system.date_format[i];
        switch (letter) {
            case 'd':
                append_format(out, "%02d", tm.tm_mday);
                break;
            case 'm':
                append_format(out, "%02d", tm.tm_mon + 1);
                break;
            case 'y':
                append_format(out, "%02d", ((tm.tm_year + 1900) % 100 + 100) % 100);
                break;
            case 'Y':
                append_format(out, "%04d", tm.tm_year + 1900);
                break;
            case 'D': {
                const std::string* name =
                    (tm.tm_wday >= 0 && tm.tm_wday < 7) ? &system.day_names[tm.tm_wday] : nullptr;
                append_format(out, "%3s", name ? name->c_str() : "");
                break;
            }
            case 'M': {
                const std::string* name =
                    (tm.tm_mon >= 0 && tm.tm_mon < 12) ? &system.month_names[tm.tm_mon] : nullptr;
                append_format(out, "%3s", name ? name->c_str() : "");
                break;
            }
            default:
                out += letter;
                break;
        }
        if (out.size() > kDateLen) break;  // the rest would be cut anyway
    }
    out += ' ';
    if (out.size() > kDateLen) out.resize(kDateLen);
    return out;
}

std::string format_date(const SystemCfg& system, const DosTm& tm) {
    return format_date(system, to_tm(tm));
}

unsigned dl_counter(std::string& text, int mode, int kind, size_t buffer_size, const Config& cfg,
                    size_t from) {
    const MaintCfg& maint = cfg.maint_cfg;
    if (from > text.size()) from = text.size();
    unsigned count = 0;
    bool found = false;
    size_t after = from;  // just past the counter
    if (from < text.size() && text[from] == maint.left_bracket) {
        size_t right = text.find(maint.right_bracket, from + 1);
        if (right != std::string::npos) {
            found = true;
            count = static_cast<uint16_t>(
                to_long(std::string_view(text).substr(from + 1, right - from - 1)));
            after = right + 1;
        }
    }
    if (mode == kCounterStrip) {
        if (found) {
            // Only the description is trimmed: the name and the columns before it
            // keep their padding.
            text.erase(from, after - from);
            trim_from(text, from);
        }
    } else if (mode == kCounterFit) {
        char counter[32];
        if (kind == kKindAreaFile && cfg.system_cfg.bbs_type == kBoardRoboBBS) {
            std::snprintf(counter, sizeof counter, "%c%4u%c ", maint.left_bracket, count,
                          maint.right_bracket);
        } else {
            int digits = std::clamp(maint.counter_len, 1, 5);
            std::snprintf(counter, sizeof counter, "%c%0*u%c ", maint.left_bracket, digits, count,
                          maint.right_bracket);
        }
        size_t rest = after;
        size_t rest_end = text.size();
        if (rest < text.size() && text[rest] == ' ' &&
            (rest + 1 >= text.size() || text[rest + 1] != ' ')) {
            ++rest;  // exactly one blank: dropped, the rest kept as it is
        } else {
            while (rest < rest_end && is_white(text[rest])) ++rest;
            while (rest_end > rest && is_white(text[rest_end - 1])) --rest_end;
        }
        text.erase(rest_end);
        text.replace(from, rest - from, counter);
        if (buffer_size > 0 && text.size() - from > buffer_size - 1) {
            text.resize(from + buffer_size - 1);
        }
    }
    return count;
}

unsigned format_file_line(std::string& line, size_t& descr_column, const FileEntry& entry,
                          std::string_view description, const descr_format& format, int kind,
                          char separator, size_t buffer_size, const AreaEntry& area,
                          const Config& cfg) {
    const size_t max_chars = buffer_size > 0 ? buffer_size - 1 : 0;
    const SystemCfg& system = cfg.system_cfg;
    line.clear();
    if (entry.is_comment()) {
        // Written back exactly as it was read; the CR tells wrap_description so.
        line += '\r';
        line.append(description.substr(0, max_chars > 0 ? max_chars - 1 : 0));
        descr_column = 1;
        return 0;
    }

    size_t column = kNameColumn;
    if (format.line_format & kShowSize) column += kSizeColumn;
    if (format.line_format & kShowDate)
        column += static_cast<size_t>(std::max(system.date_width, 0));
    if (format.line_format & kShowTime)
        column += static_cast<size_t>(std::max(system.time_width, 0));

    std::string_view name(entry.name);
    if (format.file_format == 1) {
        line.append(make_file_key(name).view());
    } else {
        line.append(name);
    }
    if (format.file_case == 2) to_lower_ascii(line);
    if (format.file_case == 1) to_upper_ascii(line);
    pad_to_width(line, kNameColumn);

    // A ProBoard area file kept apart from its files carries size and date itself.
    const bool proboard_list =
        kind == kKindAreaFile && area.kind == 1 && system.bbs_type == kBoardProBoard;
    if (entry.size == kMissingMarker) {
        if (proboard_list) {
            line += kProBoardMissing;
        } else {
            line += cfg.list_cfg.missing_file;
            pad_to_width(line, column);
        }
    } else if (proboard_list) {
        append_format(line, "%8lu ", static_cast<unsigned long>(entry.size));
        append_strftime(line, kProBoardDate, to_tm(entry.tm), kDateLen);
    } else {
        if (format.line_format & kShowSize) {
            append_format(line, "%8lu ", static_cast<unsigned long>(entry.size));
        }
        if (format.line_format & kShowDate) line += format_date(system, entry.tm);
        if (format.line_format & kShowTime) {
            append_strftime(line, system.time_format.c_str(), to_tm(entry.tm), kTimeLen);
        }
        // A date or time shorter than its configured width still leaves the
        // description in its column.
        if (line.size() < column) line.resize(column, ' ');
        line[column - 1] = separator;
    }

    // The description starts where the columns end (the description column in
    // every regular line).
    descr_column = std::min(line.size(), max_chars);
    line.resize(descr_column);
    line.append(description.substr(0, max_chars - descr_column));
    return dl_counter(line, format.dl_counter, kind, buffer_size - descr_column, cfg, descr_column);
}

void wrap_description(std::string& result, std::string& line, const descr_format& format, int kind,
                      bool keep, const Config& cfg, size_t text_column) {
    const MaintCfg& maint = cfg.maint_cfg;
    const SystemCfg& system = cfg.system_cfg;
    std::string& r = result;
    std::string& s = line;
    r.clear();

    if (!s.empty() && s[0] == '\r') {  // a comment line, as it was read
        r.assign(s, 1, std::string::npos);
        return;
    }
    if (kind == kKindAreaFile && maint.long_descr_mark == '\0') {
        // One line per entry, of any length.
        r = s;
        replace_char(r, '\n', ' ');
        trim(r);
        return;
    }

    const long w = keep ? kKeepDizWidth : format.line_len;
    const bool justify =
        !keep && maint.auto_wrap != 0 && format.justified == 1 && kind != kKindAreaFile;
    const bool cr_continuation = maint.continuation_char == '\r';
    // The area-file reader joins the lines of a description with one blank under
    // AUTOWRAP SMART (but for an archive description kept by KEEPDIZ): a line may
    // end only at a single blank, or the text would not read back as it was.
    const bool blank_breaks_only =
        kind == kKindAreaFile && maint.auto_wrap == kAutoWrapSmart && !keep;
    // The longest line the area file holds: a WME record's text field, or a line
    // of the text form as its reader takes it.
    const long longest_line =
        cr_continuation ? kCrContinuationWidth : static_cast<long>(kAreaLineLen);

    long indent;
    if (kind == kKindAreaFile) {
        indent =
            ((maint.long_descr_mark != ' ' && system.bbs_type == kBoardProBoard) || cr_continuation)
                ? 0
                : format.indent;
    } else if (kind == kKindMessage || kind == kKindList) {
        indent = static_cast<long>(kNameColumn);
        if (format.line_format & kShowSize) indent += static_cast<long>(kSizeColumn);
        if (format.line_format & kShowDate) indent += system.date_width;
        if (format.line_format & kShowTime) indent += system.time_width;
    } else {
        indent = format.indent;
    }
    if (counter_shown(format, cfg)) indent += maint.counter_len + 3;
    indent = std::max(indent, 0L);

    // The prefix of continuation lines.
    auto append_prefix = [&]() {
        if (kind != kKindAreaFile || maint.long_descr_mark == ' ') {
            r.append(static_cast<size_t>(indent), ' ');
        } else if (!cr_continuation) {
            if (system.bbs_type != kBoardProBoard) r += ' ';
            r += maint.long_descr_mark;
        }
    };
    auto prefix_length = [&]() -> size_t {
        if (kind != kKindAreaFile || maint.long_descr_mark == ' ') {
            return static_cast<size_t>(indent);
        }
        if (cr_continuation) return 0;
        return system.bbs_type != kBoardProBoard ? 2 : 1;
    };

    const long size = static_cast<long>(s.size());
    int lines = 0;
    long p = 0;
    long line_end = w;
    while (format.max_lines == 0 || lines < format.max_lines) {
        // A break lies after `lo`: the first line keeps the columns before the
        // description and at least its first character.
        const long lo = (blank_breaks_only && lines == 0)
                            ? std::max(p, std::min(static_cast<long>(text_column), size))
                            : p;
        if (blank_breaks_only) {
            // A continuation line skips the blank at `p` and begins with the prefix.
            const long cap = lines == 0 ? longest_line
                                        : p + (at(s, p) == ' ' ? 1 : 0) + longest_line -
                                              static_cast<long>(prefix_length());
            line_end = smart_line_end(s, p, lo, line_end, std::max(cap, line_end));
        }
        if (line_end >= size && s.find('\n', static_cast<size_t>(p)) == std::string::npos) {
            // The rest fits on this line.
            if (lines == 0) {
                r = s;
            } else {
                if (at(s, p) == ' ') ++p;
                if (r.size() < kWrapLimit - std::min(kWrapLimit, static_cast<size_t>(indent))) {
                    append_prefix();
                    size_t start = r.size();
                    if (p < size) r.append(s, static_cast<size_t>(p), std::string::npos);
                    trim_from(r, start);
                    if (r.size() > kWrapLimit) r.resize(kWrapLimit);
                }
            }
            break;
        }

        // The break point: a line feed within the line, else the last place where
        // a break character (under SMART in the area file: a single blank) allows
        // one, else a hard cut at the limit. The limit is the line end, unless the
        // text ends before it; a text that reaches the line end exactly may still
        // hold a line feed at its last place.
        long limit = line_end <= size ? line_end : size - 2;
        long b = -1;
        for (long j = p; j <= limit; ++j) {
            if (at(s, j) == '\n') {
                s[static_cast<size_t>(j)] = ' ';
                b = j;
                break;
            }
        }
        if (b < 0) {
            b = limit;
            for (long j = limit; j > lo; --j) {
                const bool can_break =
                    blank_breaks_only ? single_blank(s, j)
                                      : is_break_after(at(s, j - 1)) || is_break_before(at(s, j));
                if (can_break) {
                    b = j;
                    break;
                }
            }
        }
        if (at(s, b + 1) == '\n') {  // an empty description line is dropped
            s[static_cast<size_t>(b + 1)] = ' ';
            ++b;
        }
        b = std::max(b, p);  // the read position never moves back

        size_t take = b > p ? static_cast<size_t>(b - p) : 0;
        size_t added = (lines > 0 ? prefix_length() : 0) + take;
        if (r.size() + added > kWrapLimit) break;

        size_t line_start = r.size();
        if (lines > 0) append_prefix();
        size_t text_start = r.size();
        if (at(s, p) == ' ') ++p;
        if (b > p) r.append(s, static_cast<size_t>(p), static_cast<size_t>(b - p));
        trim_from(r, text_start);
        if (justify) {
            size_t from = lines == 0 ? line_start + static_cast<size_t>(indent) : text_start;
            justify_from(r, from, w - indent);
        }

        p = b;
        long step =
            (kind == kKindAreaFile && cr_continuation) ? kCrContinuationWidth - indent : w - indent;
        line_end = p + std::max(step, static_cast<long>(kMinLineStep));
        ++lines;
        if (format.max_lines == 0 || lines < format.max_lines) r += '\n';
    }
    trim(r);
}

}  // namespace kavrin
