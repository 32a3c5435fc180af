// The new-files table's memory (1000 records of 15 bytes, allocated once at start-up
// with the work buffers and reused for every area); the old files table is
// oldfiles.h's.
#pragma once

#include <cstdint>

#include "model/types.h"

namespace kavrin {

constexpr uint32_t kNewFileRecordSize = 15;
constexpr uint32_t kNewFilesBytes = 15000;

void alloc_newfiles(NewFilesTable& table);
void free_newfiles(NewFilesTable& table);

}  // namespace kavrin
