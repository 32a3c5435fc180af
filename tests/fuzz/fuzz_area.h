// What the harnesses of an area's outside files share: a board of one area made anew
// for each input (its download directory, its files.bbs, a home directory holding
// kavrin.cfg and whatever else the harness puts there), read as the pass reads an area
// and written back as the pass writes it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

struct AreaBoard {
    std::string root;   // the board (no trailing slash)
    std::string files;  // the download directory, with its trailing slash
    std::string home;   // the home directory, with its trailing slash
    std::string trash;  // TRASHPATH, with its trailing slash
};

// A file on disk in the download directory: its name, contents and time stamp.
struct DiskFile {
    std::string name;
    std::string contents;
    int64_t mtime;
};

// Removes the board of the last input and makes a new one: the download directory
// with `disk` and with `area_file` as its files.bbs, an empty trash directory, the
// home directory.
AreaBoard fresh_area_board(const std::vector<DiskFile>& disk, const std::string& area_file);

// The [SYSTEM] and [MAINTENANCE] lines every area harness starts from (the area file
// updated, the trash directory set), followed by `maintenance`, lines of that section.
std::string area_config(const AreaBoard& board, const std::string& maintenance);

// Writes `config` as the home directory's kavrin.cfg, reads and checks it as a run
// does, reads area 1 (the download directory and its files.bbs) as the pass reads it
// and writes its area file back. A configuration with errors is a fault of the harness
// (abort); a run that the program ends (RunEnd) is a rejected input.
void read_area(const AreaBoard& board, const std::string& config);

}  // namespace fuzz
