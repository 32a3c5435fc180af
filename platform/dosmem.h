// DOS memory blocks in one fixed arena managed in 16-byte paragraphs: first fit,
// merge on free, resize in place only, largest free block. The arena's size is
// KAVRIN_MEMORY bytes (default: enough that the 1,000,000-byte request limit stays
// free after start-up). Under AddressSanitizer free arena space is poisoned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/doserr.h"

namespace dos {

constexpr uint32_t kParagraph = 16;

// The sizes KAVRIN_MEMORY may give (bytes) and the size without it, which leaves
// 1,000,000 bytes free after the program's start-up blocks (about 130 KB).
constexpr size_t kDefaultArenaBytes = 2500000;
constexpr size_t kMinArenaBytes = kParagraph;
constexpr size_t kMaxArenaBytes = 0xFFFFFFF0u;  // block sizes are 32-bit byte counts

// Sets the arena up (idempotent); reads KAVRIN_MEMORY on the first call unless a
// size is given. Tests may call it again with another size once all blocks are free.
void arena_init(size_t bytes = 0);

// Whether KAVRIN_MEMORY, as the arena was set up from it, held a value that could
// not be used (not a decimal number, negative, or outside kMinArenaBytes to
// kMaxArenaBytes); the arena then has the default size. An empty or missing
// variable is no such value.
bool arena_setting_rejected();

// Allocates ceil(size / 16) paragraphs. Error 8 when the arena has no room, with
// *largest (when given) the largest free block in bytes.
Result<void*> block_alloc(uint32_t size, uint32_t* largest);
// Frees a block; error 9 for an invalid block address.
Status block_free(void* block);
// Resizes in place to ceil(new_size / 16) paragraphs. Error 8 when there is no room,
// with *largest (when given) the largest size the block could have in bytes; error 9
// for an invalid block.
Status block_resize(uint32_t new_size, void* block, uint32_t* largest = nullptr);
// The largest block that could be allocated now, in bytes.
uint32_t largest_free_block();
// Whether a pointer is the start of an allocated block.
bool is_block(const void* block);

}  // namespace dos
