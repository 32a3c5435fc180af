// Reading an area into the file table: the lines of its area file classified and
// taken in (file lines, continuation lines, comments), each listed file looked up in
// the area's directory, the descriptions in the pool, the area's DESCRIPT.ION opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "descrlist.h"
#include "pass.h"
#include "platform/dirscan.h"
#include "platform/dosfile.h"

namespace kavrin {

// The streams of the area in work that the description sources use while the area
// is read: its DESCRIPT.ION and the comment list.
struct AreaStreams {
    std::unique_ptr<dos::DosFile> descript_ion;  // open while `descript_open`
    bool descript_open = false;                  // DESCRIPT.ION is open
    bool descript_update = false;                // lines may be appended to it
    std::unique_ptr<dos::DosFile> comment_list;  // open while the list's name is set
    // Both lists as read once for the area, on their first use.
    DescriptionList descript_lines;
    DescriptionList comment_lines;
};

// What getactdir did with the area in work.
enum class AreaRead {
    passed_over,  // its area file or its DESCRIPT.ION could not be opened (reported)
    read,         // the file table holds the area
};

// Reads the area in work into the file table.
[[nodiscard]] AreaRead getactdir(AreaPass& pass);

// Copies `text` into the description pool as entry `index`'s description and fixes
// where the next entry's text begins. A full table or pool ends the run (level 3).
void store_description(AreaPass& pass, int index, std::string_view text);

// The file on disk that an entry of the area in work stands for: the one its size and
// date were taken from, under the name it has on disk. The area's directory is listed
// when it was not.
struct JudgedFile {
    std::string path;  // the area directory and the name on disk; with none, the
                       // entry's name in lower case
    int matches = 0;   // names in the directory that match the entry's ignoring case
};
JudgedFile judged_file(AreaPass& pass, std::string_view name);

// The path of the file to kill, trash or repack for the entry `name`. Empty when
// several names in the directory match it ignoring case: which of them the sysop
// means no one can tell, so none is touched, and the warning says so.
std::string file_to_change(AreaPass& pass, std::string_view name);

// Ends the run when the file table has no room for entry `index` (level 3).
void check_table_room(AreaPass& pass, int index);

// Reads the size and the date that follow the name in a ProBoard list kept apart from
// its files ("800 24/12/93 ..."): 1 with the entry's size and times filled and the
// area's present files and size counted; else 0 with the size 0. The date is read as
// the area file is written (day/month/two-digit year, 80-99 being 19xx and 00-79
// 20xx) and also in BBSDATEFORMAT's form.
int parse_size_date(AreaPass& pass, std::string_view text, FileEntry& entry);

}  // namespace kavrin
