// The template engine: outputs with header and footer files, area sections from
// area templates, and the file lines of an area.
#include "filebase/template.h"

#include <algorithm>

#include "filebase/fileline.h"
#include "platform/doserr.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/descrmark.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {

namespace {

constexpr size_t kTimeTextSize = 40;  // the current time of "~$", at most 39 characters
constexpr int kNameWidth = 40;        // "~A" and "~B"
constexpr int kRequestWidth = 10;     // "~R"
// Output lines of file entries gathered before they are written.
constexpr size_t kGatheredLines = 32 * 1024;

[[noreturn]] void cant_write(std::string_view path, const dos::Status& failure) {
    end_run_file(ExitLevel::error, TXT(cant_write), shown_lowname(path), failure);
}

void put(dos::DosFile& out, std::string_view text, std::string_view path) {
    if (text.empty()) return;
    if (const dos::Status written = out.write_text(text); !written) cant_write(path, written);
}

dos::OpenedFile open_text(std::string_view name) {
    return dos::DosFile::open(name, "rt", dos::ShareMode::deny_write);
}

// Reads one line of a text file with room for 255 characters; a longer line is cut
// (the rest of it skipped) and reported with the file's name. A file that cannot be
// read to its end ends the run, as one that cannot be opened does.
bool read_text_line(dos::DosFile& in, std::string& line, std::string_view name) {
    bool truncated = false;
    const dos::LineRead got = in.read_line(line, kLineLen, truncated);
    if (got.failed()) end_run_file(ExitLevel::error, TXT(cant_read), name, got.failure());
    if (!got) return false;
    if (truncated) logtext(LogLevel::main, path_text(TXT(line_too_long), name));
    return true;
}

// Copies the lines of a text file the output needs (it must be there), each changed
// by `edit` first.
template <typename Edit>
void copy_lines(dos::DosFile& out, std::string_view path, std::string_view name, Edit edit) {
    dos::OpenedFile in = open_text(name);
    if (!in) end_run_file(ExitLevel::error, TXT(cant_open), name, in.status());
    std::string line;
    while (read_text_line(*in, line, name)) {
        edit(*in, line);
        put(out, line, path);
    }
    dos::set_aside(in->close(), "only read");
}

// Copies a header or footer file: every line without its trailing whitespace, with
// a line end.
void copy_text_file(dos::DosFile& out, std::string_view path, std::string_view name) {
    copy_lines(out, path, name, [](dos::DosFile&, std::string& line) {
        rtrim(line);
        line += '\n';
    });
}

// Copies every file of a comma list of names; each name is trimmed, and an empty
// place in the list names no file.
void copy_text_files(dos::DosFile& out, std::string_view path, std::string_view list) {
    for (const std::string& name : split_list(list)) {
        if (!name.empty()) copy_text_file(out, path, name);
    }
}

// Copies the information file as it is: its lines unchanged, each with the line end
// it had (a line cut for its length keeps one).
void copy_info_file(dos::DosFile& out, std::string_view path, std::string_view name) {
    copy_lines(out, path, name, [](dos::DosFile& in, std::string& line) {
        if (!in.eof()) line += '\n';
    });
}

void append_default_head(std::string& text, const AreaEntry& area) {
    append_format(text, TXT(default_area_head), area.number, area.name.c_str());
}

// Appends the value of the token "~" `token` (other than "~!"); false when `token`
// is no token.
bool append_token(std::string& text, char token, const descr_format& format,
                  const AreaSection& section) {
    const AreaEntry& area = section.area;
    const AreaCounters& counters = area.counters;
    switch (upper_ascii(token)) {
        case '#':
            append_format(text, "%3u", area.number);
            return true;
        case '+':
            append_format(text, "%3u", area.second_number);
            return true;
        case '$':
            text += format_now(section.cfg.system_cfg.time_format.c_str(), kTimeTextSize);
            return true;
        case '%':
            text += format_today(section.cfg.system_cfg);
            return true;
        case 'A':
            append_format(text, "%-*.*s", kNameWidth, kNameWidth, area.name.c_str());
            return true;
        case 'B':
            append_format(text, "%*.*s", kNameWidth, kNameWidth, area.name.c_str());
            return true;
        case 'D':
            append_format(text, "%4u", unsigned{counters.downloads});
            return true;
        case 'F':
            append_format(text, "%5u", unsigned{counters.files});
            return true;
        case 'G':
            append_format(text, "%5u", unsigned{counters.rated});
            return true;
        case 'L':
            append_format(text, "%10u", area.level);
            return true;
        case 'M':
            append_format(text, "%6lu", static_cast<unsigned long>(counters.size >> 20));
            return true;
        case 'N':
            append_format(text, "%4u", unsigned{counters.new_files});
            return true;
        case 'O':
            append_format(text, "%6lu", static_cast<unsigned long>(counters.new_size >> 10));
            return true;
        case 'R':
            append_format(text, "%-*.*s", kRequestWidth, kRequestWidth, area.request_short.c_str());
            return true;
        case 'S':
            append_format(text, "%6lu", static_cast<unsigned long>(counters.size >> 10));
            return true;
        case 'T': {
            // Centred on the line width; a text as wide as the line or wider starts at
            // its left edge.
            const size_t width = format.line_len > 0 ? static_cast<size_t>(format.line_len) : 0;
            if (area.request_long.size() < width) {
                text.append((width - area.request_long.size()) / 2, ' ');
            }
            text += area.request_long;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::unique_ptr<dos::ReplaceFile> open_output(std::string_view path, const output_def& def,
                                              std::string_view header_list) {
    if (path.empty()) return nullptr;
    // Written beside the old output and put in its place when finished, so a board
    // never sees a half-written list.
    dos::OpenedReplacement out = dos::ReplaceFile::open(path, "wt");
    if (!out) end_run_file(ExitLevel::error, TXT(cant_open), shown_lowname(path), out.status());
    copy_text_files(out->file(), path, header_list.empty() ? def.header_files : header_list);
    return std::move(out).take();
}

void write_area_section(dos::DosFile& out, std::string_view path, const output_def& def,
                        const LineForm& form, AreaSection& section) {
    TemplateBuffers& buffers = section.buffers;
    if (def.kind == kKindAreaFile && form.file_lines_only) {
        write_file_lines(out, path, def, form, section);
        return;
    }

    const std::string& name = def.area_template;
    std::vector<std::string>& missing = buffers.missing_templates;
    const bool known_missing = std::find(missing.begin(), missing.end(), name) != missing.end();
    // Without a template to open, the area is written as for a missing one.
    dos::OpenedFile in = dos::DosError::file_not_found;
    if (!name.empty() && !known_missing) in = open_text(name);
    if (!in) {
        if (!name.empty() && !known_missing) {
            if (!in.is(dos::DosError::file_not_found) && !in.is(dos::DosError::path_not_found))
                end_run_file(ExitLevel::error, TXT(cant_open), name, in.status());
            missing.push_back(name);
        }
        // No template: the file lines alone.
        if (def.kind == kKindList) {
            buffers.expanded.clear();
            append_default_head(buffers.expanded, section.area);
            put(out, buffers.expanded, path);
        }
        write_file_lines(out, path, def, form, section);
        return;
    }

    std::string& line = buffers.text;
    bool started = false;
    while (!started && read_text_line(*in, line, name)) {
        started = equal_ignore_case(trim_view(line), "HEADSTART");
    }

    bool lines_written = false;
    std::string& text = buffers.expanded;
    while (started && read_text_line(*in, line, name) &&
           stristr(line, "HEADEND") == std::string::npos) {
        rtrim(line);
        text.clear();
        // The board programs show area-file lines that begin with the header prefix
        // as headers, and the area-file reader passes over them. Empty lines get it
        // too: without it they would read back as comments and stay, and the header
        // would be written once more after them at every rewrite.
        if (def.kind == kKindAreaFile && line.find("~!") == std::string::npos) {
            text += form.header_prefix;
        }
        line += '\n';
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c != '~' || i + 1 >= line.size()) {
                text += c;
                continue;
            }
            const char token = line[++i];
            if (token == '!') {
                // The file lines take the place of the token and of the character
                // after it, so that a line holding only the token leaves no empty line.
                put(out, text, path);
                text.clear();
                write_file_lines(out, path, def, form, section);
                lines_written = true;
                ++i;
            } else if (!append_token(text, token, form.format, section)) {
                text += '~';
                text += token;
            }
        }
        put(out, text, path);
    }
    dos::set_aside(in->close(), "only read");

    if (!lines_written) {
        if (def.kind == kKindList) {
            text.clear();
            append_default_head(text, section.area);
            put(out, text, path);
        }
        logtext(LogLevel::main, path_text(TXT(token_missing), name));
        write_file_lines(out, path, def, form, section);
    }
}

void write_file_lines(dos::DosFile& out, std::string_view path, const output_def& def,
                      const LineForm& form, AreaSection& section) {
    const Config& cfg = section.cfg;
    const int kind = def.kind;
    const unsigned max_days = cfg.list_cfg.max_days;
    std::string& line = section.buffers.line;
    std::string& gathered = section.buffers.wrapped;
    sort_filelists(section.index, def.order, def.reverse, section.today_day, max_days);

    // Where an area file holds every entry on one line, an end-of-line mark has no
    // line to end.
    const std::string& eol_mark = form.format.eol_mark;
    const bool apply_mark = !eol_mark.empty() && !form.one_line_per_entry;
    const bool file_lines_only = kind == kKindAreaFile && form.file_lines_only;
    // The output lines of many entries go to the output in one write: the stream then
    // takes them in one pass rather than a call per entry.
    gathered.clear();
    for (const FileEntry* entry : section.index) {
        if (entry == nullptr) break;
        const char separator =
            (kind == kKindList && is_new_file(*entry, section.today_day, max_days)) ? '*' : ' ';
        size_t descr_column = 0;
        bool cut = false;
        format_file_line(line, descr_column, *entry, section.table.filedescr(*entry), separator,
                         form, cfg, &cut);
        if (entry->is_comment()) {
            if (file_lines_only) continue;
        } else if (apply_mark) {
            cut_at_mark(line, eol_mark, kLineBufferSize, descr_column);
        }
        const bool keep =
            cfg.maint_cfg.keep_diz != 0 && (entry->flags & kFlagDescrFromArchive) != 0;
        if (!append_description_lines(gathered, line, form, keep, descr_column)) cut = true;
        if (cut && section.cuts != nullptr)
            section.cuts->written_cut(section.area, entry->name);
        gathered += '\n';
        if (gathered.size() >= kGatheredLines) {
            put(out, gathered, path);
            gathered.clear();
        }
    }
    put(out, gathered, path);
    gathered.clear();
}

void close_output(std::unique_ptr<dos::ReplaceFile>& out, std::string_view path,
                  const output_def& def, std::string_view footer_list, const Config& cfg) {
    // Taken over here: whatever happens, the caller's stream is none afterwards, and
    // an output that is not finished never replaces the old file.
    std::unique_ptr<dos::ReplaceFile> done = std::move(out);
    if (!done) return;
    dos::DosFile& file = done->file();
    copy_text_files(file, path, footer_list.empty() ? def.footer_files : footer_list);
    const ListCfg& list = cfg.list_cfg;
    if (def.kind == kKindList && list.append_info != 0 && !list.info_file.empty()) {
        copy_info_file(file, path, list.info_file);
    }
    if (const dos::Status committed = done->commit(); !committed) cant_write(path, committed);
}

}  // namespace kavrin
