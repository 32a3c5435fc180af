// Picture headers: the format, version and dimensions of GIF and PCX files, read from
// their first 70 bytes, as the text put in front of a picture's description.
#pragma once

#include <string>
#include <string_view>

#include "platform/doserr.h"

namespace kavrin {

struct GraphicsInfo {
    std::string format;      // "GIF" or "PCX"
    std::string version;     // "89a", "V3.0", ...
    std::string dimensions;  // "(640*480*256)" or "(800*600*256) VGA"
};

// False when the name's last three characters are GIF or PCX (ignoring case).
bool not_graphics_file(std::string_view name);

// Reads the header of the picture at `dos_path`: true with `info` filled for a GIF or
// PCX picture; false when the file is not there, is shorter than 70 bytes or is
// neither; the error of an open or a read that failed.
dos::Result<bool> graphics_info(std::string_view dos_path, GraphicsInfo& info);
// Classifies a header already read (at least 70 bytes).
bool graphics_info_of(std::string_view header, GraphicsInfo& info);

// The text put in front of the description: "GIF 89a, (640*480*256) ".
std::string graphics_info_text(const GraphicsInfo& info);

}  // namespace kavrin
