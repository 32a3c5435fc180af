// The program's only source of dynamic memory for its tables: DOS memory blocks
// rounded to 16-byte paragraphs, and the capacity planning of the old files list
// (`calcmem`). The long-lived work buffers taken from them are run/workbuffers.h's.
//
// The disk sort's record cache (RecordCache in sort.h, 2 MB) takes its memory from
// the host instead: no request here goes past 1,000,000 bytes, and the cache is only a
// speed-up that the sort does without when it cannot be had, so it must neither fail
// for want of arena room nor take room that calcmem has counted for the tables.
#pragma once

#include <cstdint>
#include <string>

#include "model/types.h"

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

// The one owner of a raw block of program memory: the block goes back when its owner
// is destroyed, reset or given another block. Empty when the memory was short.
class MemoryBlock {
  public:
    constexpr MemoryBlock() = default;
    // A block of `size` bytes, or of `count` records of `size` bytes, as mem_alloc and
    // mem_alloc_n give it.
    static MemoryBlock allocate(uint16_t size);
    static MemoryBlock allocate_n(uint16_t count, uint16_t size);

    MemoryBlock(MemoryBlock&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;
    ~MemoryBlock() { reset(); }

    // Gives the block back; the owner is empty afterwards.
    void reset();

    explicit operator bool() const { return block_ != nullptr; }
    template <typename T>
    T* as() const {
        return static_cast<T*>(block_);
    }

  private:
    explicit MemoryBlock(void* block) : block_(block) {}

    void* block_ = nullptr;
};

// Capacities of the old files list: records that fit in memory, records that fit
// in the disk sort file, and the sort file's drive letter for reports.
struct Capacities {
    uint32_t memory_records = 0;
    uint32_t disk_records = 0;
    char drive = 'C';
};
// `sort_file` is the sort file's full name (SORTPATH completed); `table_cap` the most
// records the table keeps in memory, which the memory capacity never passes.
Capacities calcmem(uint16_t record_size, uint16_t reserve, const std::string& sort_file,
                   uint32_t table_cap);

}  // namespace kavrin
