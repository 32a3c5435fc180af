// The allocator families, the long-lived buffers and capacity planning.
#include <gtest/gtest.h>

#include <utility>

#include "platform/doserr.h"
#include "platform/dosmem.h"
#include "run/workbuffers.h"
#include "runtime/memory.h"
#include "runtime/runend.h"
#include "support/capture.h"

using namespace kavrin;

namespace {
// A table cap that the figures below never reach.
constexpr uint32_t kNoCap = UINT32_MAX;
}  // namespace

TEST(Memory, RequestLimitsAndOverflow) {
    dos::arena_init(2'500'000);
    EXPECT_EQ(mem_alloc_far(1'000'001), nullptr);
    // A product that wraps its width is refused, never allocated short.
    EXPECT_EQ(mem_alloc_n(0x100, 0x101), nullptr);
    EXPECT_EQ(mem_alloc_n_far(100'000, 11), nullptr);
    void* block = mem_alloc_n(100, 16);
    ASSERT_NE(block, nullptr);
    // Resizing never moves a block.
    EXPECT_EQ(mem_resize(block, 800), block);
    void* neighbour = mem_alloc(16);
    EXPECT_EQ(mem_resize(block, 4000), nullptr);
    mem_free(neighbour);
    mem_free(block);
    uint32_t largest = mem_largest_far();
    EXPECT_GE(largest, 1'000'000u);
}

TEST(Memory, ABlockHasOneOwnerAndGoesBackWithIt) {
    dos::arena_init(2'500'000);
    const uint32_t before = mem_largest_far();
    {
        MemoryBlock block = MemoryBlock::allocate(1000);
        ASSERT_TRUE(block);
        EXPECT_EQ(before - mem_largest_far(), 1008u);
        MemoryBlock moved = std::move(block);
        EXPECT_FALSE(block);
        ASSERT_TRUE(moved);
        MemoryBlock other = MemoryBlock::allocate_n(10, 16);
        ASSERT_TRUE(other);
        EXPECT_EQ(before - mem_largest_far(), 1008u + 160u);
        // Taking another block gives the one held back.
        other = std::move(moved);
        EXPECT_EQ(before - mem_largest_far(), 1008u);
        other.reset();
        EXPECT_FALSE(other);
        EXPECT_EQ(mem_largest_far(), before);
        block = MemoryBlock::allocate(16);
        EXPECT_EQ(before - mem_largest_far(), 16u);
    }
    // Every block went back once: a second release of one would end the program.
    EXPECT_EQ(mem_largest_far(), before);
    // Short memory, or a size that does not fit its width, leaves the owner empty.
    EXPECT_FALSE(MemoryBlock::allocate_n(0x100, 0x101));
    dos::arena_init(100);
    EXPECT_FALSE(MemoryBlock::allocate(200));
    dos::arena_init(2'500'000);
}

TEST(Memory, AllocallAndFreeall) {
    testutil::OutputCapture out;
    dos::arena_init(2'500'000);
    uint32_t before = mem_largest_far();
    WorkBuffers buffers;
    allocall(buffers);
    ASSERT_NE(buffers.table.file, nullptr);
    ASSERT_NE(buffers.table.pool, nullptr);
    EXPECT_EQ(buffers.table.filedescr(buffers.table.file[0]), buffers.table.pool);
    // 15000 + 45000 + 65535 + 4096 + 1024 bytes, each rounded to paragraphs.
    EXPECT_EQ(before - mem_largest_far(), 15008u + 45008u + 65536u + 4096u + 1024u);
    EXPECT_NE(out.logged().find(std::to_string(before) + " bytes of free memory available."),
              std::string::npos);
    freeall(buffers);
    EXPECT_EQ(buffers.table.file, nullptr);
    EXPECT_EQ(mem_largest_far(), before);
}

TEST(Memory, AllocallOutOfMemoryNamesTheObject) {
    struct Case {
        uint32_t arena;
        const char* text;
        const char* where;
    } cases[] = {
        {10'000, "alloc_newfiles(): newfiles: Out of memory!",
         "In module source\\oldfiles at line 118:"},
        {20'000, "allocall(): file: Out of memory!", "In module source\\memory at line 344:"},
        {70'000, "allocall(): file.filedescr: Out of memory!",
         "In module source\\memory at line 350:"},
        {126'000, "allocall(): makebuff: Out of memory!", "In module source\\memory at line 356:"},
        {130'000, "allocall(): linebuff: Out of memory!", "In module source\\memory at line 362:"},
    };
    for (const Case& c : cases) {
        testutil::OutputCapture out;
        dos::arena_init(c.arena);
        WorkBuffers buffers;
        try {
            allocall(buffers);
            ADD_FAILURE() << c.arena;
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.level, ExitLevel::fatal);
            EXPECT_EQ(end.text, c.text);
        }
        EXPECT_NE(out.logged().find(c.where), std::string::npos) << out.logged();
        freeall(buffers);
    }
    dos::arena_init(2'500'000);
}

TEST(Memory, CalcmemFigures) {
    testutil::OutputCapture out;
    dos::arena_init(300'000);
    Capacities caps = calcmem(13, 6400, out.dir().path() + "/oldfiles.bin", kNoCap);
    EXPECT_EQ(caps.memory_records, 21'815u);
    EXPECT_EQ(caps.drive, 'C');
    EXPECT_GT(caps.disk_records, 0u);
    std::string logged = out.logged();
    EXPECT_NE(logged.find("Memory (RAM): 283600 bytes."), std::string::npos) << logged;
    EXPECT_NE(logged.find("Memory (Disk): "), std::string::npos);
    EXPECT_NE(logged.find("Storage for 21815 files (RAM)/"), std::string::npos);

    // A directory that cannot be asked gives no disk capacity, and no end.
    caps = calcmem(13, 6400, "Q:\\nowhere\\oldfiles.bin", kNoCap);
    EXPECT_EQ(caps.disk_records, 0u);
    EXPECT_EQ(caps.drive, 'C');

    dos::arena_init(15'000);
    try {
        calcmem(13, 6400, out.dir().path() + "/oldfiles.bin", kNoCap);
        ADD_FAILURE();
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.level, ExitLevel::fatal);
        EXPECT_EQ(end.text, "calcmem(): Out of memory!");
    }
    EXPECT_NE(out.logged().find("In module source\\memory at line 381:"), std::string::npos);
    dos::arena_init(2'500'000);
}

// The memory capacity counts what the table can take: past one block of the largest
// request it goes to the sort file, whatever memory is left.
TEST(Memory, CalcmemCountsTheTablesOwnCap) {
    testutil::OutputCapture out;
    dos::arena_init(2'500'000);
    const Capacities caps = calcmem(13, 6400, out.dir().path() + "/oldfiles.bin", 90'909);
    EXPECT_EQ(caps.memory_records, 90'909u);
    const std::string logged = out.logged();
    EXPECT_NE(logged.find("Storage for 90909 files (RAM)/"), std::string::npos) << logged;
}
