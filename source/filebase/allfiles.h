// The index of the WC3.x file database "allfiles.dat", kept for the run: the database
// is read once and indexed by area number, and indexed again only when it changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavrin {

// Each entry of `records` is the area number in the upper 32 bits and the record
// number in the lower, sorted, so that an area's records form one run in file order.
// The path, size and time tell the database the index was made from.
struct AllfilesIndex {
    std::string path;
    int64_t size = -1;
    int64_t mtime = 0;
    std::vector<uint64_t> records;

    void forget() { *this = AllfilesIndex(); }
};

}  // namespace kavrin
