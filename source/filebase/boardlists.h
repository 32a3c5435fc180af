// Board area lists: opening and counting the area list of each of the seven board
// types, reading its records into the area in work, and the rules that name an
// area's area file when the list does not, or when the board type differs.
#pragma once

#include <memory>
#include <string>

#include "config/config.h"
#include "model/types.h"
#include "platform/dosfile.h"

namespace kavrin {

// Results of read_area_record.
constexpr int kAreaRecordRead = 0;  // a record was consumed (the area may be empty)
constexpr int kAreaListEnd = 1;     // the list has no further record

// The display name of a board type 1-7 ("SuperBBS" ... "WC3.x"); "" for others.
const char* board_type_name(BoardType type);

// The open area list of a pass (one at a time) and the WC3.x data path.
struct AreaList {
    BoardType type = BoardType::none;      // the board type of the open list
    std::unique_ptr<dos::DosFile> stream;  // null while closed
    std::string path;                      // the open list's path, for read reports
    std::string wc3_data_path;             // from makewild.dat; empty when it has none
};

// Opens the area list of a board type (1-7). `path` holds AREALISTPATH (lower case,
// trailing backslash); the list's name is appended to it (WC3.x builds its two paths
// in `area.area_file` instead and leaves `path` as it is). The list is opened, its
// areas are counted and the stream is left at the first record. Returns the area
// count, which may be 0 (a list without areas), and is not cut to 16 bits. A list that
// cannot be opened ends the run with level 2. An unknown type opens nothing and
// counts 0.
unsigned open_area_list(AreaList& list, BoardType type, std::string& path, AreaEntry& area,
                        const Config& cfg);

// Reads the next record of the open list. The caller has reset the entry (number
// counted on, level 32000, second number 0, separate-list flag 0, empty texts). Fills
// name, download directory (trailing backslash), area file, level, second number and
// the separate-list flag (`kind`), and returns kAreaRecordRead; an empty record, or an
// area that cannot be used (reported), leaves the directory empty, so the caller
// passes it over. kAreaListEnd at the end of the list: a clean end and a trailing
// partial record alike, and at once for a closed list or an unknown type. A read error
// ends the run with level 2.
int read_area_record(AreaList& list, AreaEntry& area, const Config& cfg);

void close_area_list(AreaList& list);

// Names the area file in the format of `bbs_type` for an area read from a list of
// `arealist_type`; called only when the two differ. False when the area is to be
// passed over (a path too long, reported; the directory is then empty).
bool area_file_for_bbstype(AreaEntry& area, BoardType bbs_type, BoardType arealist_type,
                           const Config& cfg);

}  // namespace kavrin
