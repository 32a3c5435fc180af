// The run's long-lived buffers: the file table with its description pool, the two line
// buffers and the new-files table, taken from DOS memory at start and given back at
// the end, with the old files table.
#pragma once

#include "filebase/runstate.h"
#include "model/types.h"

namespace kavrin {

// Allocates the new-files table and the work buffers; out of memory ends the run
// with level 3.
void allocall(WorkBuffers& buffers);
// Frees the run's old files table and its new-files table.
void free_lists(RunState& run);
// Frees the new-files table and the work buffers.
void freeall(WorkBuffers& buffers);

}  // namespace kavrin
