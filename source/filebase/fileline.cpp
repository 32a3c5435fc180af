// Text forms of file entries: dates, the download counter, the file line and the
// breaking of a file line into output lines.
#include "filebase/fileline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "text/decimal.h"
#include "text/filekey.h"
#include "text/justify.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {

namespace {

constexpr size_t kTimeLen = 19;             // a formatted file time
constexpr size_t kNameColumn = 13;          // the name column of a file line
constexpr size_t kSizeColumn = 9;           // "%8lu "
constexpr int kKeepDizWidth = 78;           // width of archive descriptions (KEEPDIZ)
constexpr int kCrContinuationWidth = 79;    // line width of CR-continued area files
constexpr int kAutoWrapSmart = 2;
constexpr char kSeparateListMissing[] =
    "0 ?\?/?\?/?? ";  // "?\?" keeps "??/" from reading as a trigraph
constexpr char kSeparateListDate[] = "%d/%m/%y ";


// strftime of a file's own time, at most `max_chars` characters (nothing when the
// result would be longer).
void append_strftime(std::string& out, const char* pattern, const std::tm& tm, size_t max_chars) {
    char buffer[64];
    size_t room = std::min(max_chars + 1, sizeof buffer);
    size_t n = std::strftime(buffer, room, pattern, &tm);
    out.append(buffer, n);
}

// Whether the descriptions of this output begin with a counter: written by FIT, or
// kept as the area file carries it.
bool counter_shown(const descr_format& format, const AreaFileLayout& area_layout) {
    return format.dl_counter == kCounterFit ||
           (format.dl_counter != kCounterStrip && area_layout.format.dl_counter == kCounterFit);
}

// Where the text of a continuation line starts: under the description column of a
// message or list, at the area file's indent (none where the mark or the record
// begins the line), behind the room of a counter the descriptions begin with.
long continuation_indent(const Config& cfg, const BoardProfile& board, int kind,
                         const descr_format& format, const AreaFileLayout& area_layout) {
    const SystemCfg& system = cfg.system_cfg;
    long indent;
    if (kind == kKindAreaFile) {
        const bool mark_in_front = area_layout.long_descr_mark != ' ' && board.mark_in_first_column;
        indent = (mark_in_front || area_layout.continuation == '\r') ? 0 : format.indent;
    } else if (kind == kKindMessage || kind == kKindList) {
        indent = static_cast<long>(kNameColumn);
        if (format.line_format & kShowSize) indent += static_cast<long>(kSizeColumn);
        if (format.line_format & kShowDate) indent += system.date_width;
        if (format.line_format & kShowTime) indent += system.time_width;
    } else {
        indent = format.indent;
    }
    if (counter_shown(format, area_layout)) indent += cfg.maint_cfg.counter_len + 3;
    return std::max(indent, 0L);
}

// What begins a continuation line: the indent in blanks, or in an area file with a
// continuation mark a blank and the mark (the mark alone where the board reads it in
// the first column), or nothing where each line is a record of its own.
std::string continuation_prefix(const BoardProfile& board, int kind,
                                const AreaFileLayout& area_layout, long indent) {
    const char mark = area_layout.long_descr_mark;
    if (kind != kKindAreaFile || mark == ' ') return std::string(static_cast<size_t>(indent), ' ');
    if (area_layout.continuation == '\r') return {};
    std::string prefix;
    if (!board.mark_in_first_column) prefix += ' ';
    prefix += mark;
    return prefix;
}

// Appends the name column: the name (as its comparison key with FILEFORMAT DOS) in
// the case of FILECASE, padded with blanks or cut to the column. The column is made
// once and the name copied into it: this runs for every file line of every output.
void append_name_column(std::string& line, const FileEntry& entry, const descr_format& format) {
    std::string_view name(entry.name);
    FileKey key;
    if (format.file_format == 1) {
        key = make_file_key(name);
        name = key.view();
    }
    const size_t start = line.size();
    const size_t n = std::min(name.size(), kNameColumn);
    line.resize(start + kNameColumn, ' ');
    char* column = line.data() + start;
    std::memcpy(column, name.data(), n);
    if (format.file_case == 2) std::transform(column, column + n, column, lower_ascii);
    if (format.file_case == 1) std::transform(column, column + n, column, upper_ascii);
}

// dl_counter with the counter written `four_wide` or in COUNTERLEN digits.
unsigned apply_counter(std::string& text, int mode, bool four_wide, size_t buffer_size,
                       const MaintCfg& maint, size_t from) {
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
        if (four_wide) {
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

}  // namespace

unsigned dl_counter(std::string& text, int mode, int kind, size_t buffer_size, const Config& cfg,
                    const BoardProfile& board, size_t from) {
    const bool four_wide = kind == kKindAreaFile && board.counter_four_wide;
    return apply_counter(text, mode, four_wide, buffer_size, cfg.maint_cfg, from);
}

LineForm line_form(const Config& cfg, const BoardProfile& board, int kind,
                   const descr_format& format, const AreaFileLayout& area_layout) {
    const MaintCfg& maint = cfg.maint_cfg;
    const bool area_file = kind == kKindAreaFile;
    const bool cr_continuation = area_layout.continuation == '\r';
    LineForm form;
    form.kind = kind;
    form.format = format;
    form.one_line_per_entry = area_file && area_layout.long_descr_mark == '\0';
    if (area_file) form.header_prefix = area_layout.header_prefix;
    form.counter_four_wide = area_file && board.counter_four_wide;
    form.file_lines_only = area_file && board.file_lines_only;

    WrapRules& rules = form.rules;
    rules.width = format.line_len;
    rules.indent = continuation_indent(cfg, board, kind, format, area_layout);
    rules.prefix = continuation_prefix(board, kind, area_layout, rules.indent);
    if (area_file && cr_continuation) rules.step_width = kCrContinuationWidth;
    rules.max_lines = format.max_lines;
    rules.justify = maint.auto_wrap != 0 && format.justified == 1 && !area_file;
    // The area-file reader joins the lines of a description with one blank under
    // AUTOWRAP SMART (but for an archive description kept by KEEPDIZ): a line may end
    // only at a single blank, or the text would not read back as it was.
    rules.single_blanks_only = area_file && maint.auto_wrap == kAutoWrapSmart;
    // The longest line the area file holds: a WME record's text field, or a line of
    // the text form as its reader takes it.
    rules.longest_line = cr_continuation ? kCrContinuationWidth : static_cast<long>(kAreaLineLen);

    form.kept_rules = rules;
    form.kept_rules.width = kKeepDizWidth;
    form.kept_rules.justify = false;
    form.kept_rules.single_blanks_only = false;
    return form;
}

LineForm area_file_form(const Config& cfg, const BoardProfile& board, const AreaFileLayout& layout,
                        const AreaEntry& area) {
    LineForm form = line_form(cfg, board, kKindAreaFile, layout.format, layout);
    form.size_date_columns = area.kind == 1 && board.size_date_in_separate_list;
    return form;
}

unsigned format_file_line(std::string& line, size_t& descr_column, const FileEntry& entry,
                          std::string_view description, char separator, const LineForm& form,
                          const Config& cfg, bool* description_cut) {
    constexpr size_t max_chars = kLineBufferSize - 1;
    const descr_format& format = form.format;
    const SystemCfg& system = cfg.system_cfg;
    line.clear();
    if (description_cut != nullptr) *description_cut = false;
    if (entry.is_comment()) {
        // Written back exactly as it was read; the CR tells wrap_description so.
        line += '\r';
        line.append(description.substr(0, max_chars - 1));
        descr_column = 1;
        return 0;
    }

    size_t column = kNameColumn;
    if (format.line_format & kShowSize) column += kSizeColumn;
    if (format.line_format & kShowDate)
        column += static_cast<size_t>(std::max(system.date_width, 0));
    if (format.line_format & kShowTime)
        column += static_cast<size_t>(std::max(system.time_width, 0));

    append_name_column(line, entry, format);

    if (entry.size == kMissingMarker) {
        if (form.size_date_columns) {
            line += kSeparateListMissing;
        } else {
            line += cfg.list_cfg.missing_file;
            pad_to_width(line, column);
        }
    } else if (form.size_date_columns) {
        append_format(line, "%8lu ", static_cast<unsigned long>(entry.size));
        append_strftime(line, kSeparateListDate, to_tm(entry.tm), kDateLen);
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
    const size_t room = max_chars - descr_column;
    bool cut = description.size() > room;
    line.append(description.substr(0, room));
    unsigned count = 0;
    // With IGNORE a description without a counter is left as it is and counts 0.
    if (format.dl_counter != kCounterIgnore ||
        (descr_column < line.size() && line[descr_column] == cfg.maint_cfg.left_bracket)) {
        // The counter is applied without a bound and the line cut to 1023 characters
        // after it: the line a bounded counter gives, with the cut of a counter that
        // grew the text seen.
        count = apply_counter(line, format.dl_counter, form.counter_four_wide, 0, cfg.maint_cfg,
                              descr_column);
        if (line.size() > max_chars) {
            line.resize(max_chars);
            cut = true;
        }
    }
    if (description_cut != nullptr) *description_cut = cut;
    return count;
}

bool wrap_description(std::string& result, std::string& line, const LineForm& form, bool keep,
                      size_t text_column) {
    result.clear();
    return append_description_lines(result, line, form, keep, text_column);
}

bool append_description_lines(std::string& out, std::string& line, const LineForm& form, bool keep,
                              size_t text_column) {
    if (!line.empty() && line[0] == '\r') {  // a comment line, as it was read
        out.append(line, 1, std::string::npos);
        return true;
    }
    if (form.one_line_per_entry) {
        const size_t start = out.size();
        out += line;
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\n', ' ');
        trim_from(out, start);
        return true;
    }
    return append_wrapped_lines(out, line, keep ? form.kept_rules : form.rules, text_column);
}

}  // namespace kavrin
