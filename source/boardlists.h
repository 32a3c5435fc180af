// Board area lists: opening and counting the area list of each of the seven board
// types, reading its records into the area in work, and the rules that name an
// area's area file when the list does not, or when the board type differs.
#pragma once

#include <memory>
#include <string>

#include "config.h"
#include "platform/dosfile.h"
#include "types.h"

namespace kavrin {

// Results of the record readers.
constexpr int kAreaRecordRead = 0;  // a record was consumed (the area may be empty)
constexpr int kAreaListEnd = 1;     // the list has no further record

// The display name of a board type 1-7 ("SuperBBS" ... "WC3.x"); "" for others.
const char* board_type_name(int type);

// The open area list of a pass (one at a time) and the WC3.x data path.
struct AreaList {
    int type = kBoardNone;                 // the board type of the open list
    std::unique_ptr<dos::DosFile> stream;  // null while closed
    const char* list_name = "";            // the list's bare name, for read reports
    std::string wc3_data_path;             // from makewild.dat; empty when it has none
};

// Openers. `path` holds AREALISTPATH (lower case, trailing backslash); the list's
// name is appended to it (WC3.x builds its two paths in `area.area_file` instead and
// leaves `path` as it is). The list is opened, its areas are counted and the stream
// is left at the first record. Returns the area count, which may be 0 (a list
// without areas), and is not cut to 16 bits. A list that cannot be opened ends the
// run with level 2.
unsigned open_area_cfgSBBS(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);
unsigned open_area_cfgQBBS(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);
unsigned open_area_cfgPB(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);
unsigned open_area_cfgRA(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);
unsigned open_area_cfgRBBS(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);
unsigned open_area_cfgWME(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);
unsigned open_area_cfgWC3x(AreaList& list, std::string& path, AreaEntry& area, const Config& cfg);

// Record readers. The caller has reset the entry (number counted on, level 32000,
// second number 0, separate-list flag 0, empty texts). Fills name, download
// directory (trailing backslash), area file, level, second number and the
// separate-list flag (`kind`), and returns kAreaRecordRead; an empty record, or an
// area that cannot be used (reported), leaves the directory empty, so the caller
// passes it over. kAreaListEnd at the end of the list: a clean end and a trailing
// partial record alike. A read error ends the run with level 2.
int read_area_cfgSBBS(AreaList& list, AreaEntry& area, const Config& cfg);
int read_area_cfgQBBS(AreaList& list, AreaEntry& area, const Config& cfg);
int read_area_cfgPB(AreaList& list, AreaEntry& area, const Config& cfg);
int read_area_cfgRA(AreaList& list, AreaEntry& area, const Config& cfg);
int read_area_cfgRBBS(AreaList& list, AreaEntry& area, const Config& cfg);
int read_area_cfgWME(AreaList& list, AreaEntry& area, const Config& cfg);
int read_area_cfgWC3x(AreaList& list, AreaEntry& area, const Config& cfg);

// The opener and the reader of a board type (1-7). An unknown type opens nothing,
// counts 0 and reads the end at once.
unsigned open_area_list(AreaList& list, int type, std::string& path, AreaEntry& area,
                        const Config& cfg);
int read_area_record(AreaList& list, AreaEntry& area, const Config& cfg);

void close_area_list(AreaList& list);

// The files.N rule: with EXTRALISTPATH set and no extra area file written, an
// existing EXTRALISTPATH "files.<number>" is the area file (a separate list);
// otherwise "files.bbs" in the download directory. False when the area is to be
// passed over (a path too long, reported; the directory is then empty).
bool extra_list_name(AreaEntry& area, const Config& cfg);

// Names the area file in the format of `bbs_type` for an area read from a list of
// `arealist_type`; called only when the two differ. False when the area is to be
// passed over (a path too long, reported; the directory is then empty).
bool area_file_for_bbstype(AreaEntry& area, int bbs_type, int arealist_type, const Config& cfg);

}  // namespace kavrin
