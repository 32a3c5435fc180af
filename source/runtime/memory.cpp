// DOS memory blocks and the capacity plan of the old files list.
#include "runtime/memory.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/dosmem.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/dospath.h"

namespace kavrin {
namespace {

// A memory error other than "not enough memory" means the arena is damaged: the
// program cannot trust anything any more and ends at once.
[[noreturn]] void fatal_memory_error(const dos::Status& failure) {
    dos::ErrorReport err = dos::error_report(failure.error());
    con::shutdown();
    std::printf(TXT(fatal_memory), err.number, err.text);
    std::printf("\n");
    std::fflush(stdout);
    std::_Exit(3);
}

void* alloc_block(uint32_t size) {
    if (size > kRequestLimit) return nullptr;
    uint32_t largest = 0;
    dos::Result<void*> block = dos::block_alloc(size, &largest);
    if (block) return *block;
    if (!block.is(dos::DosError::not_enough_memory)) fatal_memory_error(block.status());
    return nullptr;
}

void* resize_block(void* block, uint32_t size) {
    if (size > kRequestLimit) return nullptr;
    const dos::Status resized = dos::block_resize(size, block);
    if (resized) return block;
    if (!resized.is(dos::DosError::not_enough_memory)) fatal_memory_error(resized);
    return nullptr;
}

void free_block(void* block) {
    if (!block) return;
    const dos::Status freed = dos::block_free(block);
    if (!freed) fatal_memory_error(freed);
}


}  // namespace

void* mem_alloc(uint16_t size) {
    return alloc_block(size);
}
void* mem_alloc_far(uint32_t size) {
    return alloc_block(size);
}

// A product that does not fit its width would give a block smaller than the caller
// uses, so it is refused instead of wrapped.
void* mem_alloc_n(uint16_t count, uint16_t size) {
    uint32_t bytes = uint32_t(count) * size;
    if (bytes > 0xFFFF) return nullptr;
    return alloc_block(bytes);
}

void* mem_alloc_n_far(uint32_t count, uint32_t size) {
    uint64_t bytes = uint64_t(count) * size;
    if (bytes > kRequestLimit) return nullptr;
    return alloc_block(uint32_t(bytes));
}

void* mem_resize(void* block, uint16_t size) {
    return resize_block(block, size);
}
void* mem_resize_far(void* block, uint32_t size) {
    return resize_block(block, size);
}
void mem_free(void* block) {
    free_block(block);
}
void mem_free_far(void* block) {
    free_block(block);
}
uint32_t mem_largest() {
    return dos::largest_free_block();
}
uint32_t mem_largest_far() {
    return dos::largest_free_block();
}

MemoryBlock MemoryBlock::allocate(uint16_t size) {
    return MemoryBlock(mem_alloc(size));
}

MemoryBlock MemoryBlock::allocate_n(uint16_t count, uint16_t size) {
    return MemoryBlock(mem_alloc_n(count, size));
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
    if (this != &other) {
        reset();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void MemoryBlock::reset() {
    if (block_) mem_free(block_);
    block_ = nullptr;
}

Capacities calcmem(uint16_t record_size, uint16_t reserve, const std::string& sort_file,
                   uint32_t table_cap) {
    Capacities caps;
    const uint64_t r = record_size ? record_size : 1;
    int64_t m = int64_t(mem_largest_far()) - reserve - 10000;
    if (m < 0) fatal_at(FailSite::calcmem_first, TXT(out_of_memory), "calcmem()");
    logprintf(LogLevel::debug, TXT(memory_figure), "RAM", static_cast<unsigned long>(m));
    // Memory the table never takes is no room for its records: past its cap it moves
    // to the sort file.
    caps.memory_records = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m) / r, table_cap));

    // The free space of the directory the sort file goes into, in 64 bits; the
    // capacity is clamped to its 32-bit field.
    caps.drive = dos::report_drive_letter(sort_file);
    uint64_t free_bytes = 0;
    std::string dir = dir_of_path(sort_file);
    if (dos::free_space(dir, free_bytes)) {
        int64_t d = int64_t(std::min<uint64_t>(free_bytes, INT64_MAX / 2)) - reserve - 20000;
        logprintf(LogLevel::debug, TXT(memory_figure), "Disk",
                  static_cast<unsigned long>(d < 0 ? 0 : d));
        if (d < 0) fatal_at(FailSite::calcmem_second, TXT(out_of_memory), "calcmem()");
        caps.disk_records = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(d) / r, 0xFFFFFFFFu));
    }
    logprintf(LogLevel::debug, TXT(storage_for), static_cast<unsigned long>(caps.memory_records),
              static_cast<unsigned long>(caps.disk_records), caps.drive);
    return caps;
}

}  // namespace kavrin
