// The run's long-lived buffers, allocated and freed.
#include "run/workbuffers.h"

#include <new>

#include "announce/oldfiles.h"
#include "filebase/newfiles.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"

namespace kavrin {

// Takes the new-files table first, then the file table, its description pool and the two line
// buffers, each from mem_alloc_far. A null result ends the run through fatal_at with that buffer's
// own FailSite, so the report names which allocation failed.
void allocall(WorkBuffers& buffers) {
    logprintf(LogLevel::debug, TXT(free_memory), static_cast<unsigned long>(mem_largest_far()));
    alloc_newfiles(buffers.new_files);

    void* table = mem_alloc_far(kFileTableBytes);
    if (!table) fatal_at(FailSite::allocall_file, TXT(out_of_memory), "allocall(): file");
    buffers.table.file = static_cast<FileEntry*>(table);
    // The table is raw memory, so each of the kMaxFiles entries is constructed in place before any
    // is read.
    for (int i = 0; i < kMaxFiles; ++i) new (&buffers.table.file[i]) FileEntry();
    buffers.table.count = 0;

    buffers.table.pool = static_cast<char*>(mem_alloc_far(kPoolSize));
    if (!buffers.table.pool)
        fatal_at(FailSite::allocall_filedescr, TXT(out_of_memory), "allocall(): file.filedescr");
    // The pool starts as an empty string with none of it used.
    buffers.table.pool[0] = '\0';
    buffers.table.pool_used = 0;

    buffers.makebuff = static_cast<char*>(mem_alloc_far(kMakebuffBytes));
    if (!buffers.makebuff)
        fatal_at(FailSite::allocall_makebuff, TXT(out_of_memory), "allocall(): makebuff");
    buffers.linebuff = static_cast<char*>(mem_alloc_far(kLinebuffBytes));
    if (!buffers.linebuff)
        fatal_at(FailSite::allocall_linebuff, TXT(out_of_memory), "allocall(): linebuff");
}

// Leaves the work buffers in place; freeall gives those back.
void free_lists(RunState& run) {
    free_oldfiles(old_files_list(run));
    free_newfiles(run.buffers.new_files);
}

// A buffer is freed only when its pointer is set.
void freeall(WorkBuffers& buffers) {
    free_newfiles(buffers.new_files);
    if (buffers.makebuff) mem_free_far(buffers.makebuff);
    if (buffers.linebuff) mem_free_far(buffers.linebuff);
    if (buffers.table.pool) mem_free_far(buffers.table.pool);
    if (buffers.table.file) mem_free_far(buffers.table.file);
    // Resetting to a default WorkBuffers drops every pointer just freed.
    buffers = WorkBuffers();
}

}  // namespace kavrin
