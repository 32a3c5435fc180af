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

// The download directory of an area, listed once; files are looked up in it by name
// ignoring the case of ASCII letters (an exact match wins, else the first match in
// byte order), as the path translation would find them.
class AreaDirectory {
  public:
    // Lists the directory (a directory that cannot be read lists nothing).
    void list(std::string_view dos_dir);
    bool listed() const { return listed_; }
    // The entry of a file (not a directory) of that name ignoring case: the one of
    // exactly that name if there is one, else the first of them in byte order; or null.
    const dos::DirEntry* find(std::string_view name) const;
    // The entries in name order (ignoring case, equal names by bytes), put in that
    // order on the first call of at().
    size_t size() const { return entries_.size(); }
    const dos::DirEntry& at(size_t i) const;
    void clear();

  private:
    // As the directory gave them; found by a hash of their names ignoring case.
    std::vector<dos::DirEntry> entries_;
    std::vector<uint32_t> buckets_;          // per hash bucket: its first entry + 1, 0 for none
    std::vector<uint32_t> chained_;          // per entry: the next of its bucket + 1, 0 for none
    std::vector<uint64_t> hashes_;           // per entry: the hash of its name ignoring case
    mutable std::vector<uint32_t> ordered_;  // entries in name order, made for at()
    bool listed_ = false;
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

// Ends the run when the file table has no room for entry `index` (level 3).
void check_table_room(AreaPass& pass, int index);

// Reads the size and the date that follow the name in a ProBoard list kept apart from
// its files ("800 24/12/93 ..."): 1 with the entry's size and times filled and the
// area's present files and size counted; else 0 with the size 0. The date is read as
// the area file is written (day/month/two-digit year, 80-99 being 19xx and 00-79
// 20xx) and also in BBSDATEFORMAT's form.
int parse_size_date(AreaPass& pass, std::string_view text, FileEntry& entry);

}  // namespace kavrin
