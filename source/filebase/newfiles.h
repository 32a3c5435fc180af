// The new-files table (1000 records of 15 bytes, allocated once at start-up and
// reused for every area); the old files table is oldfiles.h's.
#pragma once

#include <cstdint>

namespace kavrin {

constexpr uint32_t kNewFileRecordSize = 15;
constexpr uint32_t kNewFilesBytes = 15000;

struct NewFilesTable {
    uint8_t* records = nullptr;  // kMaxFiles records of kNewFileRecordSize bytes
    unsigned count = 0;
};
NewFilesTable& newfiles();

void alloc_newfiles();
void free_newfiles();

}  // namespace kavrin
