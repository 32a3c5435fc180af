// The template engine: opening an output with its header files, writing an area's
// section from its area template ("~" tokens and the area's file lines), and closing
// the output with its footer files and, for file lists, the information file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "filebase/descrcut.h"
#include "filebase/fileline.h"
#include "filebase/sort.h"
#include "model/format.h"
#include "model/types.h"
#include "platform/dosfile.h"

namespace kavrin {

// The caller's work buffers, kept across areas and outputs so that no line costs an
// allocation.
struct TemplateBuffers {
    std::string line;      // the file line being built (at most 1023 characters)
    std::string wrapped;   // its output lines, or those of many entries gathered
    std::string text;      // a template, header, footer or information file line
    std::string expanded;  // a template line with its tokens replaced
    // Area templates that did not exist when first looked for: the run creates none,
    // so they are not looked for again at every area.
    std::vector<std::string> missing_templates;
};

// What an area's section is written from: the area in work with its counters and
// request texts, its file table, the file index the caller filled (ended by a null
// pointer; sorted by write_file_lines), today's day number (days since 1970), the
// configuration and the work buffers. An area file's writer gives `cuts`, which then
// hears of every description the area file's line limits cut.
struct AreaSection {
    const Config& cfg;
    const AreaEntry& area;
    const FileTable& table;
    FileIndex& index;
    int32_t today_day;
    TemplateBuffers& buffers;
    DescriptionCuts* cuts = nullptr;
};

// Creates the output at `path` and copies the header files into it: `header_list` is a
// comma list of names (each trimmed); an empty one stands for `def.header_files`. None
// when `path` is empty. The output replaces an existing file only once close_output
// has finished it. A file that cannot be opened or written ends the run (level 2).
std::unique_ptr<dos::ReplaceFile> open_output(std::string_view path, const output_def& def,
                                              std::string_view header_list);

// Writes one area's section into `out` from the area template of `def` (`path` names
// the output in reports), its file lines in the output's form `form`. Without a
// template (the area file of a board that takes file lines only, a template that does
// not exist) only the file lines are written, a file list's preceded by the default
// area head.
void write_area_section(dos::DosFile& out, std::string_view path, const output_def& def,
                        const LineForm& form, AreaSection& section);

// Sorts the file index by the order of `def` and writes every entry's output lines.
void write_file_lines(dos::DosFile& out, std::string_view path, const output_def& def,
                      const LineForm& form, AreaSection& section);

// Copies the footer files (`footer_list` as for open_output, standing for
// `def.footer_files` when empty), for a file list with APPENDINFO then the information
// file, and puts the finished output in place of the old file. `out` may be none (then
// nothing happens); it is none afterwards.
void close_output(std::unique_ptr<dos::ReplaceFile>& out, std::string_view path,
                  const output_def& def, std::string_view footer_list, const Config& cfg);

}  // namespace kavrin
