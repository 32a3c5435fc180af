// The file lists and the info files of a pass.
#include "announce/filelists.h"

#include "config/bbstype.h"
#include "filebase/fileline.h"
#include "filebase/template.h"
#include "runtime/buildinfo.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr size_t kInfoLineLimit = 1023;  // an expanded info line with its line end
constexpr size_t kTimeTextSize = 40;     // "~$", at most 39 characters
constexpr unsigned kBytesPerKb = 10;     // shifts of the area's size
constexpr unsigned kBytesPerMb = 20;

// Writes a text to the info pair: the ANSI copy to the twin, the plain copy to the
// info file.
void write_info_text(AreaPass& pass, std::string_view text) {
    ListStreams& lists = pass.lists;
    std::string ansi;
    std::string plain;
    expand_colortokens(ansi, plain, text);
    if (!plain.empty()) {
        if (const dos::Status written = lists.info->file().write_text(plain); !written)
            end_run_file(ExitLevel::error, TXT(cant_write), pass.cfg.list_cfg.info_file, written);
    }
    if (!ansi.empty()) {
        if (const dos::Status written = lists.info_ansi->file().write_text(ansi); !written)
            end_run_file(ExitLevel::error, TXT(cant_write), lists.info_ansi_name, written);
    }
}

// The value of an AREAINFO token; false when the character is no token there.
bool area_token(char token, const AreaEntry& area, std::string& value) {
    const AreaCounters& c = area.counters;
    switch (upper_ascii(token)) {
        case '#':
            value = format_text("%3u", area.number);
            return true;
        case '+':
            value = format_text("%3u", area.second_number);
            return true;
        case 'A':
            value = format_text("%-30.30s", area.name.c_str());
            return true;
        case 'B':
            value = format_text("%.30s", area.name.c_str());
            return true;
        case 'D':
            value = format_text("%6u", unsigned{c.downloads});
            return true;
        case 'F':
            value = format_text("%5u", unsigned{c.files});
            return true;
        case 'G':
            value = format_text("%5u", unsigned{c.rated});
            return true;
        case 'L':
            value = format_text("%5u", area.level);
            return true;
        case 'M':
            value = format_text("%6lu", static_cast<unsigned long>(c.size >> kBytesPerMb));
            return true;
        case 'S':
            value = format_text("%6lu", static_cast<unsigned long>(c.size >> kBytesPerKb));
            return true;
        case 'R':
            value = format_text("%-10.10s", area.request_short.c_str());
            return true;
        default:
            return false;
    }
}

// The value of an INFOFOOTER token: the totals of the pass, today and the time.
bool footer_token(char token, const Config& cfg, const RunTotals& t, std::string& value) {
    switch (upper_ascii(token)) {
        case 'F':
            value = format_text("%5lu", static_cast<unsigned long>(t.files));
            return true;
        case 'G':
            value = format_text("%5lu", static_cast<unsigned long>(t.rated));
            return true;
        case 'S':
            value = format_text("%6.0f", static_cast<double>(static_cast<float>(t.size)) / 1024.0);
            return true;
        case 'M':
            value =
                format_text("%6.0f", static_cast<double>(static_cast<float>(t.size)) / 1048576.0);
            return true;
        case 'D':
            value = format_text("%6lu", static_cast<unsigned long>(t.downloads));
            return true;
        case '%':
            value = format_today(cfg.system_cfg);
            return true;
        case '$':
            value = format_now(cfg.system_cfg.time_format.c_str(), kTimeTextSize);
            return true;
        default:
            return false;
    }
}

// Expands a template block line by line into the info pair. A line whose expansion
// would pass the limit is not written, and the rest of the block neither; a token's
// value is what makes it too long is reported under `label`. Text after the last line
// end is not written.
template <typename Token>
void write_info_block(AreaPass& pass, std::string_view block, const char* label, Token token) {
    std::string line;
    std::string value;
    for (size_t i = 0; i < block.size(); ++i) {
        const char c = block[i];
        if (c == '~' && i + 1 < block.size()) {
            const char next = block[++i];
            if (!token(next, value)) value = std::string{'~', next};
            if (line.size() + value.size() > kInfoLineLimit) {
                logprintf(LogLevel::main, TXT(line_too_long), label);
                return;
            }
            line += value;
        } else {
            if (line.size() + 1 > kInfoLineLimit) return;
            line += c;
        }
        if (!line.empty() && line.back() == '\n') {
            write_info_text(pass, line);
            line.clear();
        }
    }
}

void write_section(AreaPass& pass, dos::ReplaceFile& out, std::string_view path,
                   const output_def& def) {
    const Config& cfg = pass.cfg;
    const LineForm form =
        line_form(cfg, pass.board, kKindList, def.format, pass.board.area_file.layout);
    AreaSection section{
        cfg, pass.area, pass.table(), pass.index, int32_t{pass.run.today_day}, pass.buffers};
    write_area_section(out.file(), path, def, form, section);
}

}  // namespace

std::string info_twin_name(std::string_view info_file) {
    return with_extension(info_file, "ans");
}

void open_file_lists(AreaPass& pass) {
    const ListCfg& list = pass.cfg.list_cfg;
    pass.lists.all_files = open_output(list.all_files_list, list.output, "");
    pass.lists.new_files = open_output(list.new_files_list, list.output, "");
    open_info_files(pass);
}

// Both info files are written beside the old ones and renamed over them when the
// pass is done, as the lists are: a board never shows a half-written info file.
void open_info_files(AreaPass& pass) {
    const ListCfg& list = pass.cfg.list_cfg;
    if (list.info_file.empty()) return;
    ListStreams& lists = pass.lists;
    lists.info_ansi_name = info_twin_name(list.info_file);
    auto info = dos::ReplaceFile::open(list.info_file, "wt");
    if (!info) end_run_file(ExitLevel::error, TXT(cant_open), list.info_file, info.status());
    lists.info = std::move(info).take();
    auto info_ansi = dos::ReplaceFile::open(lists.info_ansi_name, "wt");
    if (!info_ansi)
        end_run_file(ExitLevel::error, TXT(cant_open), lists.info_ansi_name, info_ansi.status());
    lists.info_ansi = std::move(info_ansi).take();
    // The head is written as it stands: its "~" are no tokens.
    write_info_text(pass, list.info_header);
}

void write_area_lists(AreaPass& pass) {
    const Config& cfg = pass.cfg;
    const ListCfg& list = cfg.list_cfg;
    FileTable& table = pass.table();
    logprintf(LogLevel::screen, "%s", TXT(writing_complete_list));
    int n = 0;
    for (int i = 0; i < table.count; ++i) pass.index[n++] = &table.file[i];
    pass.index[n] = nullptr;
    if (pass.lists.all_files)
        write_section(pass, *pass.lists.all_files, list.all_files_list, list.output);

    if (!pass.lists.new_files) return;
    logprintf(LogLevel::screen, "%s", TXT(writing_new_list));
    // New in the lists means dated within MAXDAYS; the old files list plays no part.
    n = 0;
    for (int i = 0; i < table.count; ++i) {
        FileEntry& entry = table.file[i];
        if (entry.is_comment() || entry.size == kMissingMarker) continue;
        if (!is_new_file(entry, int32_t{pass.run.today_day}, list.max_days)) continue;
        pass.index[n++] = &entry;
    }
    pass.index[n] = nullptr;
    if (n == 0) return;
    // Every file of this list is new: NEW would order nothing.
    output_def def = list.output;
    def.order &= ~kOrderNew;
    write_section(pass, *pass.lists.new_files, list.new_files_list, def);
}

void write_area_info(AreaPass& pass) {
    if (!pass.lists.info) return;
    const AreaEntry& area = pass.area;
    write_info_block(
        pass, pass.cfg.list_cfg.area_info, "AREAINFO",
        [&](char token, std::string& value) { return area_token(token, area, value); });
}

void close_info_files(AreaPass& pass) {
    ListStreams& lists = pass.lists;
    if (!lists.info) return;
    const Config& cfg = pass.cfg;
    const RunTotals& totals = pass.run.totals;
    write_info_block(
        pass, cfg.list_cfg.info_footer, "INFOFOOTER",
        [&](char token, std::string& value) { return footer_token(token, cfg, totals, value); });
    write_info_text(pass, "%NORMAL%%BRIGHT%%FGWHITE%" + format_text(TXT(created_by), build_cpu()) +
                              "%NORMAL%\n");
    // The info file is in place before the lists append it (APPENDINFO).
    if (const dos::Status committed = lists.info->commit(); !committed)
        end_run_file(ExitLevel::error, TXT(cant_write), cfg.list_cfg.info_file, committed);
    if (const dos::Status committed = lists.info_ansi->commit(); !committed)
        end_run_file(ExitLevel::error, TXT(cant_write), lists.info_ansi_name, committed);
    lists.info.reset();
    lists.info_ansi.reset();
}

void close_file_lists(AreaPass& pass) {
    const ListCfg& list = pass.cfg.list_cfg;
    close_info_files(pass);
    close_output(pass.lists.all_files, list.all_files_list, list.output, "", pass.cfg);
    close_output(pass.lists.new_files, list.new_files_list, list.output, "", pass.cfg);
}

}  // namespace kavrin
