// Board types: the keyword of a board type, the completion of BBSTYPE, AREALISTTYPE
// and AREALISTPATH from each other and from the board programs' environment
// variables, and the area-file layout values of each board type.
#pragma once

#include <string>

#include "config.h"

namespace kavrin {

// The code of a board-type keyword (SBBS 1, QBBS 2, PB 3, RA 4, RBBS 5, WME 6,
// WC3X 7), 0 for any other text. Upper-cases the text in place.
int bbstype_of(std::string& text);

// Completes both board types (always 1 to 7 afterwards) and AREALISTPATH from the
// environment variables SBBS, QBBS, PB and RA, then sets the area-file layout for
// BBSTYPE.
void resolve_bbstype(SystemCfg& system, MaintCfg& maint);

// Sets the area-file layout values of a board type: line width, continuation indent,
// header marker and prefix, continuation character and, for some types, the counter
// mode and LONGDESCRMARK. With AUTOWRAP NONE the line width is 78.
void set_area_file_format(MaintCfg& maint, int bbs_type);

}  // namespace kavrin
