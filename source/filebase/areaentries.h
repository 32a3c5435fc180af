// The entries of the area in work as the area's readers and keepers share them: the
// streams of its description sources, each entry's description in the pool, the file
// on disk an entry stands for, and the file table's room.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "filebase/descrlist.h"
#include "filebase/pass.h"
#include "platform/doserr.h"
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

// A file read for the area in work (its area file, DESCRIPT.ION, an upload's
// description file or picture header) could not be read to its end: reported with its
// path and the error, and the area marked to be passed over (`area_unreadable`).
void area_read_failed(AreaPass& pass, std::string_view path, const dos::Status& failure);

}  // namespace kavrin
