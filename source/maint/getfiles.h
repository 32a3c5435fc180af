// Reading an area into the file table: the lines of its area file classified and
// taken in (file lines, continuation lines, comments), each listed file looked up in
// the area's directory, the descriptions in the pool, the area's DESCRIPT.ION opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/areaentries.h"
#include "filebase/pass.h"

namespace kavrin {

// What getactdir did with the area in work.
enum class AreaRead {
    passed_over,  // its area file or its DESCRIPT.ION could not be opened (reported)
    read,         // the file table holds the area
};

// Reads the area in work into the file table.
[[nodiscard]] AreaRead getactdir(AreaPass& pass);

// Looks the file of `entry` up in the area's directory (listed on first use): its
// size and times, counted in the area's size and present files; the missing marker
// when it is not there.
void find_on_disk(AreaPass& pass, FileEntry& entry);

// Reads the size and the date that follow the name in a ProBoard list kept apart from
// its files ("800 24/12/93 ..."): 1 with the entry's size and times filled and the
// area's present files and size counted; else 0 with the size 0. The date is read as
// the area file is written (day/month/two-digit year, 80-99 being 19xx and 00-79
// 20xx) and also in BBSDATEFORMAT's form.
int parse_size_date(AreaPass& pass, std::string_view text, FileEntry& entry);

}  // namespace kavrin
