// Board types: the keyword of a board type, the completion of BBSTYPE, AREALISTTYPE
// and AREALISTPATH from each other and from the board programs' environment
// variables, and the area-file layout of each board type.
#pragma once

#include <string>

#include "config/config.h"

namespace kavrin {

// The code of a board-type keyword (SBBS 1, QBBS 2, PB 3, RA 4, RBBS 5, WME 6,
// WC3X 7), 0 for any other text. Upper-cases the text in place.
BoardType bbstype_of(std::string& text);

// Completes both board types (always 1 to 7 afterwards) and AREALISTPATH from the
// environment variables SBBS, QBBS, PB and RA.
void resolve_bbstype(SystemCfg& system);

// The layout of an area file of `bbs_type` over the line format `format`: the board
// type's line width (78 under AUTOWRAP NONE) and continuation indent, its header
// marker and prefix and its continuation character; RoboBBS writes the counter by FIT,
// and the binary forms (WME, WC3.x) continue a description in a record of its own
// (mark CR) where the text forms take LONGDESCRMARK.
AreaFileLayout area_file_layout(const MaintCfg& maint, BoardType bbs_type,
                                const descr_format& format);

// The layout of the board's own area file (BBSTYPE) over the configured area-file
// format; a line width the configuration forces on it stands.
AreaFileLayout board_area_file_layout(const Config& cfg);

// The layout of the extra area file (EXTRAAREAFILETYPE), taken over the board's own
// layout: it keeps the board's counter mode.
AreaFileLayout extra_area_file_layout(const Config& cfg);

}  // namespace kavrin
