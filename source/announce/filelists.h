// The file lists of a pass: the complete list and the new-files list with an area's
// section each, and the info file with its ANSI twin, one summary line per area
// between a head and a foot.
#pragma once

#include <string>
#include <string_view>

#include "filebase/pass.h"

namespace kavrin {

// The ANSI twin of an info file: its name with the extension ".ans".
std::string info_twin_name(std::string_view info_file);

// Opens the two lists with their header files, then the info files with their head.
void open_file_lists(AreaPass& pass);
// Creates the info file and its twin and writes the head (nothing without INFOFILE).
void open_info_files(AreaPass& pass);
// The area's sections of the complete list and of the new-files list.
void write_area_lists(AreaPass& pass);
// The area's lines of the info files.
void write_area_info(AreaPass& pass);
// Writes the foot and the created-by line and puts both info files in place.
void close_info_files(AreaPass& pass);
// Closes the info files, then the lists with their footer files.
void close_file_lists(AreaPass& pass);

}  // namespace kavrin
