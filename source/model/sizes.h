// The format limits of the board files and of the program's tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrin {

constexpr size_t kNameLen = 12;                   // an 8.3 file name
constexpr size_t kPathLen = 79;                   // a DOS path
constexpr size_t kLineLen = 255;                  // a text-file line
constexpr size_t kAreaLineLen = 1022;             // an area-file line
constexpr size_t kLineBufferSize = 1024;          // a file line being built
constexpr size_t kWrapBufferSize = 4096;          // wrapped output lines of one entry
constexpr int kMaxFiles = 1000;                   // entries of the file table
constexpr uint32_t kPoolSize = 65535;             // the description pool
constexpr uint32_t kMissingMarker = 0x8D67FFFFu;  // size of a missing file and comments
constexpr uint16_t kCommentFlags = 0xFFFF;
constexpr uint32_t kRequestLimit = 1000000;  // largest memory request
constexpr size_t kDomainLen = 63;            // domain of a FidoNet address
constexpr size_t kAreaNameLen = 80;          // an area's name
constexpr size_t kTempPathLen = 65;          // the temporary/work directory
constexpr size_t kWorkDirSuffixLen = 9;      // "temp.NNN\" of the work directory
constexpr size_t kEolMarkLen = 20;           // an end-of-line mark

// The most records of `record_size` bytes a table keeps in memory: one block, of at
// most the largest request.
constexpr uint32_t records_in_one_block(uint32_t record_size) {
    return kRequestLimit / record_size;
}

}  // namespace kavrin
