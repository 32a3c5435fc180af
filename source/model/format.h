// The layout records of every output: `descr_format` (how file lines and descriptions
// look), `output_def` (header and footer files, area template, sort order) and
// `AreaFileLayout` (an area file in a board type's form).
#pragma once

#include <cstdint>
#include <string>

namespace kavrin {

// Output kinds.
constexpr int kKindScreen = 0;  // screen and log
constexpr int kKindAreaFile = 1;
constexpr int kKindMessage = 4;
constexpr int kKindList = 8;

// Download counter modes.
constexpr int kCounterIgnore = 0;
constexpr int kCounterStrip = 1;
constexpr int kCounterFit = 2;

// Line format bits.
constexpr int kShowSize = 1;
constexpr int kShowDate = 2;
constexpr int kShowTime = 4;

struct descr_format {
    int dl_counter = kCounterIgnore;
    int max_lines = 0;  // 0: no limit
    int line_len = 0;
    std::string eol_mark;  // at most kEolMarkLen characters
    int file_case = 0;     // 0 IGNORE, 1 CAPITALIZE, 2 LOWERCASE
    int file_format = 0;   // 0 DEFAULT, 1 DOS
    int line_format = 0;   // kShowSize | kShowDate | kShowTime
    int indent = 0;
    int justified = 0;
};

struct output_def {
    int kind = 0;
    std::string header_files;   // comma list, at most 255 characters
    std::string area_template;  // at most 79 characters
    std::string footer_files;   // comma list, at most 255 characters
    int order = 0;              // 0 IGNORE, 1 SIZE, 2 DATE, 3 ALPHA, +8 NEW
    int reverse = 0;
    descr_format format;
};

// The layout of an area file in a board type's form: the area file's line format
// with the board type's line width and indent, and how its header and continuation
// lines begin. Built from the board type's row of the board table with the board's
// profile; the configuration itself is never changed for it.
struct AreaFileLayout {
    descr_format format;
    char header_marker = 0;     // the first non-blank character of every header line
    std::string header_prefix;  // written in front of every header line
    // LONGDESCRMARK as the area file carries it: a blank, another character, 0 for
    // one line per entry, CR where a continuation line is a record of its own.
    char long_descr_mark = 0;
    char continuation = 0;  // the board type's continuation character
};

}  // namespace kavrin
