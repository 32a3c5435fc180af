// Text forms of file entries: the download counter, the file line, and the breaking
// of a line into the output lines of an area file, a message, a list, an archive
// header or the screen and log. Dates in the configured form are datetext.h's.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

#include "config/bbstype.h"
#include "config/config.h"
#include "config/datetext.h"
#include "model/format.h"
#include "model/types.h"
#include "text/linewrap.h"

namespace kavrin {

// The download count at the start of the description that begins at `from` in `text`
// (0 when it has none; a count is read as a 16-bit number). With STRIP the counter is
// removed and the description trimmed; with FIT it is written in the configured form
// (in an area file of `kind` as the board writes it) and the description cut to
// `buffer_size` - 1 characters (a size of 0 cuts nothing). IGNORE changes nothing.
unsigned dl_counter(std::string& text, int mode, int kind, size_t buffer_size, const Config& cfg,
                    const BoardProfile& board, size_t from = 0);

// How one output forms its file lines, built once per output: its kind and line
// format, how its lines are broken, and for an area file the prefix of its header
// lines and what the board reads in it differently.
struct LineForm {
    int kind = kKindScreen;
    descr_format format;
    bool one_line_per_entry = false;  // an area file without LONGDESCRMARK
    // A separate list that carries size and date itself, in the board's own columns.
    bool size_date_columns = false;
    bool counter_four_wide = false;  // an area file whose board takes the counter four wide
    bool file_lines_only = false;    // an area file without template and comment lines
    std::string header_prefix;       // an area file's header lines
    WrapRules rules;                 // the breaking of its file lines
    WrapRules kept_rules;            // ... of descriptions taken from an archive (KEEPDIZ)
};

// The form of an output of `kind` with the line format `format` on the board `board`.
// `area_layout` is the area file's layout: the output's own when it is an area file,
// else the board's, whose download counter the descriptions carry.
LineForm line_form(const Config& cfg, const BoardProfile& board, int kind,
                   const descr_format& format, const AreaFileLayout& area_layout);
// The form of an area file of `area` in the layout `layout` on the board `board`.
LineForm area_file_form(const Config& cfg, const BoardProfile& board, const AreaFileLayout& layout,
                        const AreaEntry& area);

// Builds the file line of `entry` into `line` (at most 1023 characters): the name,
// the columns of the form's format, `separator` just before the description column,
// then `description` (its lines separated by "\n"), with the counter applied. A
// comment entry gives "\r" and its text. `descr_column` is set to where the
// description starts (for cut_at_mark). `description_cut`, when given, tells whether
// the description (with its counter) lost text to the line's 1023 characters. Returns
// the download count.
unsigned format_file_line(std::string& line, size_t& descr_column, const FileEntry& entry,
                          std::string_view description, char separator, const LineForm& form,
                          const Config& cfg, bool* description_cut = nullptr);

// Breaks the file line `line` into output lines separated by "\n" (no final line
// end) into `result` (at most 4095 characters). `keep` is set for a description
// taken from an archive with KEEPDIZ on. `text_column` is where the description
// starts in `line`: a first line under AUTOWRAP SMART never ends before it. False when
// text was left out for the 4095 characters.
bool wrap_description(std::string& result, std::string& line, const LineForm& form, bool keep,
                      size_t text_column = 0);
// The same output lines appended to `out`, which keeps what it held.
bool append_description_lines(std::string& out, std::string& line, const LineForm& form, bool keep,
                              size_t text_column = 0);

}  // namespace kavrin
