// The program's only source of dynamic memory for its tables: DOS memory blocks
// rounded to 16-byte paragraphs, the long-lived work buffers (`allocall`), the
// capacity planning of the old files list (`calcmem`) and the final release.
#pragma once

#include <cstdint>
#include <string>

#include "types.h"

namespace kavrin {

// Two families with the same operations; the 32-bit family limits every size to
// 1,000,000 bytes. Null when the memory is short (a block is never moved).
void* mem_alloc(uint16_t size);
void* mem_alloc_n(uint16_t count, uint16_t size);
void* mem_resize(void* block, uint16_t size);
void mem_free(void* block);
uint32_t mem_largest();

void* mem_alloc_far(uint32_t size);
void* mem_alloc_n_far(uint32_t count, uint32_t size);
void* mem_resize_far(void* block, uint32_t size);
void mem_free_far(void* block);
uint32_t mem_largest_far();

constexpr uint32_t kFileTableBytes = 45000;
constexpr uint32_t kMakebuffBytes = 4096;
constexpr uint32_t kLinebuffBytes = 1024;

// The long-lived buffers: the file table with its description pool, and the two
// line buffers.
struct WorkBuffers {
    FileTable table;
    char* makebuff = nullptr;
    char* linebuff = nullptr;
};

// Allocates the new-files table and the work buffers; out of memory ends the run
// with level 3.
void allocall(WorkBuffers& buffers);
// Frees the old and new files tables (and the repacker messages when they exist).
void free_lists();
// free_lists, then the work buffers.
void freeall(WorkBuffers& buffers);

// Capacities of the old files list: records that fit in memory, records that fit
// in the disk sort file, and the sort file's drive letter for reports.
struct Capacities {
    uint32_t memory_records = 0;
    uint32_t disk_records = 0;
    char drive = 'C';
};
// `sort_file` is the sort file's full name (SORTPATH completed).
Capacities calcmem(uint16_t record_size, uint16_t reserve, const std::string& sort_file);

// Hooks for the tables other modules own, freed by free_lists.
using FreeHook = void (*)();
void add_free_lists_hook(FreeHook hook);

}  // namespace kavrin
