// The new-files table's memory.
#include "filebase/newfiles.h"

#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/runend.h"

namespace kavrin {

// Takes kNewFilesBytes in one far block and starts the table empty; a failed allocation goes to
// fatal_at.
void alloc_newfiles(NewFilesTable& t) {
    t.records = static_cast<uint8_t*>(mem_alloc_far(kNewFilesBytes));
    if (!t.records)
        fatal_at(FailSite::alloc_newfiles, TXT(out_of_memory), "alloc_newfiles(): newfiles");
    t.count = 0;
}

void free_newfiles(NewFilesTable& t) {
    if (t.records) mem_free_far(t.records);
    // Reset even when nothing was held, so a second call frees nothing twice.
    t.records = nullptr;
    t.count = 0;
}

}  // namespace kavrin
