// Board types: the keyword of a board type, the completion of BBSTYPE, AREALISTTYPE
// and AREALISTPATH from each other and from the board programs' environment
// variables, and the profile of each board type (the form, naming and layout of its
// area files and what its board program reads differently), all from one table.
#pragma once

#include <string>

#include "config/config.h"

namespace kavrin {

// The code of a board-type keyword (SBBS 1, QBBS 2, PB 3, RA 4, RBBS 5, WME 6,
// WC3X 7), 0 for any other text. Upper-cases the text in place.
BoardType bbstype_of(std::string& text);

// The keyword of a board type ("RA" for Remote Access); empty for no board type.
const char* board_keyword(BoardType type);

// Completes both board types (always 1 to 7 afterwards) and AREALISTPATH from the
// environment variables SBBS, QBBS, PB and RA.
void resolve_bbstype(SystemCfg& system);

// The form a board type keeps its area files in.
enum class AreaFileForm {
    text,          // FILES.BBS-style lines
    wme_records,   // WME's binary records; a continuation line is a record of its own
    wc3_database,  // WC3.x's file database that all areas share: read, never written
};

// Where the area file in a board type's form lies when the area list names none in
// that form.
enum class AreaFileNaming {
    download_dir,      // "files.bbs" in the download directory
    numbered_list,     // "files.<number>" where the sysop keeps the lists apart, else as above
    numbered_records,  // "filearea.<number>" in the directory of the area list
    as_listed,         // as the area list names it: no name of its own (WC3.x, no board type)
};

// An area file in the form of one board type, under the configuration.
struct AreaFileKind {
    BoardType type = BoardType::none;
    AreaFileForm form = AreaFileForm::text;
    AreaFileNaming naming = AreaFileNaming::as_listed;
    // Line width and continuation indent, header marker and prefix, continuation
    // character; RoboBBS writes the counter by FIT, and the record forms (WME, WC3.x)
    // continue a description in a record of its own (mark CR) where the text form
    // takes LONGDESCRMARK.
    AreaFileLayout layout;
};

// The board the run works for (BBSTYPE) as a profile, built from its row of the table
// and the configuration once that is checked: its own area file, the extra area file
// (EXTRAAREAFILETYPE, type none when there is none) and what the board program reads
// differently from the others. The capabilities are BBSTYPE's and hold for every area
// file the run writes, the extra one included.
struct BoardProfile {
    AreaFileKind area_file;
    AreaFileKind extra_area_file;
    // The area file carries the download counter four characters wide, the count
    // padded with blanks ("[   5]"), whatever COUNTERLEN says.
    bool counter_four_wide = false;
    // The area file holds file lines only: no area template, no comment lines.
    bool file_lines_only = false;
    // A continuation line begins with LONGDESCRMARK itself in the first column, without
    // a blank or an indent in front of it.
    bool mark_in_first_column = false;
    // A separate list (an area file kept apart from its files) carries each file's
    // size and date in front of the description.
    bool size_date_in_separate_list = false;
};

// The profile of the board (BBSTYPE) under `cfg`: its area file's layout over the
// configured area-file format (a line width the configuration forces on it stands),
// the extra area file's over the board's (it keeps the board's counter mode).
BoardProfile board_profile(const Config& cfg);

// The area file of `type` over the line format `format`: the type's line width (78
// under AUTOWRAP NONE) and the rest of its row.
AreaFileKind area_file_kind(const MaintCfg& maint, BoardType type, const descr_format& format);

// The naming of `type`'s area files (as_listed for no board type).
AreaFileNaming area_file_naming(BoardType type);

}  // namespace kavrin
