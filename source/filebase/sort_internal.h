// The steps of the disk sort on a record file, without the cache that recfile_sort puts
// in front of it. Only sort.cpp and the test that compares the cached sort with these
// steps on the bare file include this; other modules sort through sort.h.
#pragma once

#include <cstdint>

#include "filebase/sort.h"

namespace kavrin {

// Sorts the records lo to hi with the caller's two work buffers and pivot buffer; the
// error of a failed read or write.
dos::Status recfile_qsort(RecordFile& file, int64_t lo, int64_t hi, size_t size, RecordCompare cmp,
                          void* work1, void* work2, void* pivot);

}  // namespace kavrin
