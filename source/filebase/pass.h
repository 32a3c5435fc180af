// One pass over the board's areas: the state that the pass, the reading of an area
// and the writing of its area files share, and the board's profile they work by.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/bbstype.h"
#include "config/config.h"
#include "filebase/boardlists.h"
#include "filebase/runstate.h"
#include "filebase/sort.h"
#include "filebase/template.h"
#include "files/areadir.h"
#include "model/types.h"
#include "platform/dosfile.h"

namespace kavrin {

// A list another program appends to (an area file, DESCRIPT.ION) as it was read, for
// its rewrite.
struct ListRead {
    dos::FileStamp stamp;  // the file as it was opened for reading
    bool stamped = false;
    // Where its text ended: its length, less the Ctrl-Z bytes that pad its end; -1
    // when it was not read to its end.
    int64_t text_end = -1;
};

// The area file of the area in work as it was read.
struct AreaFileRead : ListRead {
    // A Ctrl-Z before its end, or a NUL: the text behind it never reached the table,
    // and a rewrite would lose it.
    bool unsafe_bytes = false;
    unsigned unsafe_line = 0;  // the line that holds the first such byte, from 1
};

// An archive of the area in work handed to the archiver in this run. Its original is
// kept aside until the area file that names the new archive is in place.
struct RepackedArchive {
    std::string old_name;  // the entry's name before the repack, upper case
    std::string new_name;  // with REPACKEXTENSION
    std::string source;    // the original's path, named as on disk
    uint32_t old_size = 0;
    uint32_t new_size = 0;
    bool taken_back = false;  // the area file was not written: the entry has its old name
    int record = -1;          // its record in the new-files table, once made
};

// The outputs of a pass that makes a file list: the complete list, the new-files list
// and the info file with its ANSI twin, each written beside the file it replaces.
struct ListStreams {
    std::unique_ptr<dos::ReplaceFile> all_files;
    std::unique_ptr<dos::ReplaceFile> new_files;
    std::unique_ptr<dos::ReplaceFile> info;
    std::unique_ptr<dos::ReplaceFile> info_ansi;
    std::string info_ansi_name;
};

struct AreaPass {
    AreaPass(const Config& c, RunState& r, const BoardProfile& b) : cfg(c), run(r), board(b) {}
    const Config& cfg;
    RunState& run;
    const BoardProfile& board;  // BBSTYPE's, built from the configuration for the pass
    AreaEntry area;             // the area in work
    AreaList list;              // the open area list
    unsigned area_count = 0;    // areas of the list, for the progress (may be 0)
    bool list_only = false;     // a list-only pass makes a file list and nothing else
    unsigned list_number = 0;   // the [FILELIST] definition in work; 0: no list
    // The five tasks of the area in work: true when the task is skipped.
    bool skip_update = false;
    bool skip_repack = false;
    bool skip_list = false;
    bool skip_announce = false;
    bool skip_killtrash = false;
    // The area file of the area in work, as it was read.
    AreaFileRead area_file_read;
    // The area's DESCRIPT.ION was open while the area was read: renaming a repacked
    // file keeps its line.
    bool descript_ion_open = false;
    // A file read for the area in work failed part-way (area_read_failed): the area is
    // passed over, and nothing of it is written from what was read.
    bool area_unreadable = false;
    // The download directory of the area in work as listed when its area file was
    // read: the files its entries were judged by.
    AreaDirectory directory;
    FileIndex index{};  // pointers into the file table, null-ended
    // The area's files to announce and their records in the new-files table, kept from
    // the decision until they are recorded.
    std::vector<FileEntry*> selected;
    std::vector<unsigned> announced_records;
    TemplateBuffers buffers;  // reused for every line written
    ListStreams lists;        // open while the pass makes a file list

    // Lines of missing files dropped from the table (REMOVEMISSING), reported once the
    // area file is written without them.
    std::vector<std::string> missing_dropped;
    // The area's archives handed to the archiver, settled once its area file is
    // written or not.
    std::vector<RepackedArchive> repacked;

    // Whether the area file is written from the table: updating is on, the board's
    // file database is not its board program's, and the file holds no byte its
    // rewrite would lose.
    bool area_file_rewritten() const {
        return !skip_update && board.area_file.form != AreaFileForm::wc3_database &&
               !area_file_read.unsafe_bytes;
    }
    // An area file that updating would rewrite but that is left as it is for the bytes
    // it holds.
    bool left_alone_for_bytes() const { return !skip_update && area_file_read.unsafe_bytes; }

    FileTable& table() { return run.buffers.table; }
    Progress& progress() const { return run.progress(); }
};

}  // namespace kavrin
