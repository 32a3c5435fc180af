// Board files built byte by byte from their record layouts, for tests: the area
// lists of the seven board types and the binary area files (WME records, the WC3.x
// file database "allfiles.dat"). Numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bytes.h"

namespace boardbuild {

// Records are built with testutil::Bytes.
using testutil::Bytes;

// Area-list records, one builder per board type.
// SuperBBS "flsearch.bbs", 253 bytes.
std::string sbbs(std::string_view name, std::string_view dir, uint16_t level, uint8_t second,
                 std::string_view list);
// ProBoard "filecfg.pro", 266 bytes.
std::string pb(std::string_view name, std::string_view list, std::string_view dir, uint16_t level,
               uint8_t separate);
// Remote Access "files.ra", 126 bytes.
std::string ra(std::string_view name, std::string_view dir, uint16_t level);
// RoboBBS "filearea.def": the 251-byte header, then 251-byte records.
std::string rbbs_header();
std::string rbbs(std::string_view name, uint8_t level, std::string_view dir);
// WME "filearea.bbs", 429 bytes.
std::string wme(std::string_view name, std::string_view dir, uint16_t level);
// WC3.x "filearea.dat", 303 bytes, and the settings block "makewild.dat" with the
// data path.
std::string wc3(std::string_view name, std::string_view dir);
std::string makewild(std::string_view data_path);

// Area-file records.
// A WME area-file record, 102 bytes: the name (empty in a continuation record) and
// one description line.
std::string wme_file(std::string_view name, std::string_view text);
// A record of the WC3.x file database, 297 bytes; a status other than 0 marks it
// deleted.
std::string allfiles(uint16_t area, std::string_view name, uint16_t downloads,
                     std::string_view descr, std::string_view uploader = "", uint8_t status = 0);

}  // namespace boardbuild
