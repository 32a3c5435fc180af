// DOS memory blocks in one fixed arena. The block list lives outside the arena (a
// map from a block's first paragraph to its length), so a block of n paragraphs
// uses exactly n * 16 arena bytes and every figure is the same on every host.
#include "platform/dosmem.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <new>

#include "platform/doserr.h"

#if defined(__SANITIZE_ADDRESS__)
#define KAVRIN_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRIN_ARENA_POISON 1
#endif
#endif

#ifdef KAVRIN_ARENA_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace dos {

namespace {

struct ArenaDeleter {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{kParagraph}); }
};

struct Arena {
    std::unique_ptr<uint8_t, ArenaDeleter> bytes;
    uint32_t paragraphs = 0;
    std::map<uint32_t, uint32_t> blocks;  // first paragraph -> paragraphs
    bool ready = false;
};

// Never destroyed: blocks are owned by objects of static lifetime elsewhere (the
// program's windows) that give them back while the exit destroys them, in no fixed
// order relative to the objects of this file.
Arena& arena() {
    static Arena* const the_arena = new Arena;
    return *the_arena;
}
bool g_setting_rejected = false;

void poison([[maybe_unused]] uint32_t first, [[maybe_unused]] uint32_t count) {
#ifdef KAVRIN_ARENA_POISON
    if (count > 0) {
        ASAN_POISON_MEMORY_REGION(arena().bytes.get() + size_t{first} * kParagraph,
                                  size_t{count} * kParagraph);
    }
#endif
}

void unpoison([[maybe_unused]] uint32_t first, [[maybe_unused]] uint32_t count) {
#ifdef KAVRIN_ARENA_POISON
    if (count > 0) {
        ASAN_UNPOISON_MEMORY_REGION(arena().bytes.get() + size_t{first} * kParagraph,
                                    size_t{count} * kParagraph);
    }
#endif
}

// KAVRIN_MEMORY: decimal digits only, within the limits; anything else is rejected
// and gives the default.
size_t configured_size() {
    const char* text = ::getenv("KAVRIN_MEMORY");
    if (text == nullptr || *text == '\0') return kDefaultArenaBytes;
    uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > kMaxArenaBytes) {
            g_setting_rejected = true;
            return kDefaultArenaBytes;
        }
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (value < kMinArenaBytes || value > kMaxArenaBytes) {
        g_setting_rejected = true;
        return kDefaultArenaBytes;
    }
    return static_cast<size_t>(value);
}

void set_up(size_t bytes) {
    if (arena().bytes) unpoison(0, arena().paragraphs);  // the heap gets it back clean
    arena().bytes.reset();
    arena().blocks.clear();
    arena().paragraphs = 0;
    arena().ready = true;
    auto paragraphs = static_cast<uint32_t>(bytes / kParagraph);
    if (paragraphs == 0) return;
    auto* p = static_cast<uint8_t*>(::operator new[](size_t{paragraphs} * kParagraph,
                                                     std::align_val_t{kParagraph}, std::nothrow));
    if (p == nullptr) return;  // an arena of nothing: every request fails with 8
    arena().bytes.reset(p);
    arena().paragraphs = paragraphs;
    poison(0, paragraphs);
}

void ensure_arena() {
    if (!arena().ready) set_up(configured_size());
}

uint32_t paragraphs_for(uint32_t size) {
    uint64_t n = (uint64_t{size} + kParagraph - 1) / kParagraph;
    return n == 0 ? 1 : static_cast<uint32_t>(n);
}

// The free paragraphs from `first` up to the next block or the arena's end.
uint32_t free_after(std::map<uint32_t, uint32_t>::const_iterator next, uint32_t first) {
    uint32_t limit = next == arena().blocks.end() ? arena().paragraphs : next->first;
    return limit - first;
}

uint32_t largest_free_paragraphs() {
    uint32_t largest = 0;
    uint32_t pos = 0;
    for (auto it = arena().blocks.begin();; ++it) {
        uint32_t gap = free_after(it, pos);
        if (gap > largest) largest = gap;
        if (it == arena().blocks.end()) break;
        pos = it->first + it->second;
    }
    return largest;
}

// The block starting at `p`, or end() when `p` is no block's start.
std::map<uint32_t, uint32_t>::iterator find_block(const void* p) {
    auto& blocks = arena().blocks;
    if (p == nullptr || !arena().bytes) return blocks.end();
    auto address = reinterpret_cast<uintptr_t>(p);
    auto base = reinterpret_cast<uintptr_t>(arena().bytes.get());
    if (address < base) return blocks.end();
    uintptr_t offset = address - base;
    if (offset % kParagraph != 0 || offset / kParagraph >= arena().paragraphs) {
        return blocks.end();
    }
    return blocks.find(static_cast<uint32_t>(offset / kParagraph));
}

}  // namespace

void arena_init(size_t bytes) {
    if (!arena().ready) {
        set_up(bytes != 0 ? bytes : configured_size());
    } else if (bytes != 0 && arena().blocks.empty()) {
        set_up(bytes > kMaxArenaBytes ? kMaxArenaBytes : bytes);
    }
}

bool arena_setting_rejected() {
    return g_setting_rejected;
}

Result<void*> block_alloc(uint32_t size, uint32_t* largest) {
    ensure_arena();
    uint32_t need = paragraphs_for(size);
    uint32_t pos = 0;
    for (auto it = arena().blocks.begin();; ++it) {
        if (free_after(it, pos) >= need) {
            arena().blocks.emplace_hint(it, pos, need);
            unpoison(pos, need);
            return static_cast<void*>(arena().bytes.get() + size_t{pos} * kParagraph);
        }
        if (it == arena().blocks.end()) break;
        pos = it->first + it->second;
    }
    if (largest != nullptr) *largest = largest_free_paragraphs() * kParagraph;
    return DosError::not_enough_memory;
}

Status block_free(void* block) {
    ensure_arena();
    auto it = find_block(block);
    if (it == arena().blocks.end()) return DosError::invalid_block;
    poison(it->first, it->second);
    arena().blocks.erase(it);
    return {};
}

Status block_resize(uint32_t new_size, void* block, uint32_t* largest) {
    ensure_arena();
    auto it = find_block(block);
    if (it == arena().blocks.end()) return DosError::invalid_block;
    uint32_t first = it->first;
    uint32_t have = it->second;
    uint32_t want = paragraphs_for(new_size);
    if (want <= have) {
        poison(first + want, have - want);
        it->second = want;
        return {};
    }
    uint32_t room = have + free_after(std::next(it), first + have);
    if (want > room) {
        if (largest != nullptr) *largest = room * kParagraph;
        return DosError::not_enough_memory;
    }
    unpoison(first + have, want - have);
    it->second = want;
    return {};
}

uint32_t largest_free_block() {
    ensure_arena();
    return largest_free_paragraphs() * kParagraph;
}

bool is_block(const void* block) {
    ensure_arena();
    return find_block(block) != arena().blocks.end();
}

}  // namespace dos
