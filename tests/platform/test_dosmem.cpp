// DOS memory blocks in the fixed arena: paragraphs, first fit, merging, in-place
// resizing, the largest block and the errors of bad block addresses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/doserr.h"
#include "platform/dosmem.h"
#include "support/testutil.h"

namespace {

constexpr uint32_t kArenaBytes = 100 * dos::kParagraph;

class DosMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::arena_init(kArenaBytes);
        ASSERT_EQ(dos::largest_free_block(), kArenaBytes) << "a block of another test is left";
    }
    void TearDown() override {
        for (void* b : blocks_) {
            if (dos::is_block(b)) {
                EXPECT_TRUE(dos::block_free(b));
            }
        }
    }
    uint8_t* alloc(uint32_t size) {
        uint32_t largest = 0;
        void* b = dos::block_alloc(size, &largest).value_or(nullptr);
        if (b != nullptr) blocks_.push_back(b);
        return static_cast<uint8_t*>(b);
    }

  private:
    std::vector<void*> blocks_;
};

// The rounding is measured by how much the largest free block shrinks. This works because each
// block is freed again before the next case, so the arena is whole again each time. A size of 0
// still takes a whole paragraph, and 200 rounds up to 13 paragraphs, which is 208 bytes.
TEST_F(DosMemory, SizesAreRoundedUpToParagraphs) {
    struct Case {
        uint32_t size;
        uint32_t bytes_taken;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {200, 208}};
    for (const Case& c : cases) {
        uint32_t before = dos::largest_free_block();
        uint8_t* b = alloc(c.size);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(before - dos::largest_free_block(), c.bytes_taken) << c.size;
        EXPECT_TRUE(dos::block_free(b));
    }
}

TEST_F(DosMemory, FirstFitAndMergeOnFree) {
    // The three blocks lie exactly 32 bytes apart, so no bookkeeping bytes sit between them in the
    // arena.
    uint8_t* a = alloc(32);
    uint8_t* b = alloc(32);
    uint8_t* c = alloc(32);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(b, a + 32);
    EXPECT_EQ(c, b + 32);

    EXPECT_TRUE(dos::block_free(b));
    EXPECT_EQ(alloc(16), b) << "the first gap that fits";
    // After the 16-byte block fills b's old place, only 16 free bytes remain there, so 48 goes
    // past c.
    EXPECT_EQ(alloc(48), c + 32) << "the rest of the gap is too small";

    // a, the new b and the 16 free bytes behind it become one free block.
    EXPECT_TRUE(dos::block_free(a));
    EXPECT_TRUE(dos::block_free(b));
    // a (32), the new b (16) and the 16 free bytes merge into 64 bytes starting at a.
    EXPECT_EQ(alloc(64), a);
}

TEST_F(DosMemory, ResizeInPlaceOnly) {
    uint8_t* a = alloc(32);
    uint8_t* b = alloc(32);
    ASSERT_NE(b, nullptr);
    std::memset(a, 'a', 32);
    std::memset(b, 'b', 32);

    // Growing with a neighbour in the way fails and leaves both blocks as they were.
    uint32_t largest = 0;
    // Error 8 reports 32 as the most a can have in place, because b starts right behind it.
    EXPECT_EQ(dos::block_resize(33, a, &largest).number(), 8);
    EXPECT_EQ(largest, 32u);
    EXPECT_TRUE(dos::is_block(a));
    EXPECT_EQ(a[31], 'a');
    EXPECT_EQ(b[0], 'b');
    EXPECT_EQ(dos::largest_free_block(), kArenaBytes - 64);

    // Shrinking frees the tail; growing takes the free space behind, up to the next
    // block.
    EXPECT_TRUE(dos::block_resize(10, a));
    // Shrinking to 10 keeps one paragraph, so 16 bytes are freed right behind a, and the next
    // 16-byte request takes exactly that space.
    EXPECT_EQ(alloc(16), a + 16);
    // 1000 rounds up to 1008 bytes. The free space behind b is used, and b's contents stay where
    // they are.
    EXPECT_TRUE(dos::block_resize(1000, b));
    EXPECT_EQ(b[0], 'b');
    EXPECT_EQ(dos::largest_free_block(), kArenaBytes - 16 - 16 - 1008);
    // b can reach everything except a and the block behind it: 1600 - 32 = 1568 bytes.
    EXPECT_EQ(dos::block_resize(kArenaBytes, b, &largest).number(), 8);
    EXPECT_EQ(largest, kArenaBytes - 32);
    EXPECT_TRUE(dos::block_resize(kArenaBytes - 32, b));
    EXPECT_EQ(dos::largest_free_block(), 0u);

    int stack_value = 0;
    // A pointer that is not in the arena gets error 9, not error 8.
    EXPECT_EQ(dos::block_resize(16, &stack_value).number(), 9);
}

TEST_F(DosMemory, NoRoomGivesNothingAndTheLargestBlock) {
    uint8_t* a = alloc(400);
    uint8_t* b = alloc(160);
    ASSERT_NE(b, nullptr);
    // a takes 400 bytes and b 160, so 1600 - 560 = 1040 bytes stay free after b. The free block
    // before b is smaller.
    ASSERT_TRUE(dos::block_free(a));
    // Free now: 400 bytes before b, 1040 after it.
    EXPECT_EQ(dos::largest_free_block(), 1040u);

    // 0xFFFFFFFF must also fail with error 8, so rounding it up to paragraphs cannot wrap to a
    // small size that fits.
    for (uint32_t size : {1041u, 1000000u, 0xFFFFFFFFu}) {
        uint32_t largest = 0;
        EXPECT_EQ(dos::block_alloc(size, &largest).number(), 8) << size;
        EXPECT_EQ(largest, 1040u);
    }
    // A null pointer for the largest size is accepted, and the failed result tests false.
    EXPECT_FALSE(dos::block_alloc(2000, nullptr));

    // Failed requests take nothing from the arena.
    EXPECT_EQ(dos::largest_free_block(), 1040u);
}

TEST_F(DosMemory, FreeingWhatIsNoBlockIsError9) {
    uint8_t* a = alloc(64);
    ASSERT_NE(a, nullptr);
    int stack_value = 0;
    // Pointers inside a block are no blocks, even the paragraph-aligned a + 16.
    void* bad[] = {nullptr, a + 16, a + 1, &stack_value};
    for (void* p : bad) {
        EXPECT_EQ(dos::block_free(p).number(), 9);
    }
    EXPECT_TRUE(dos::is_block(a));
    EXPECT_TRUE(dos::block_free(a));
    EXPECT_EQ(dos::block_free(a).number(), 9) << "freed twice";
    EXPECT_FALSE(dos::is_block(a));
}

TEST_F(DosMemory, NoNewSizeWhileBlocksAreAllocated) {
    uint8_t* a = alloc(16);
    ASSERT_NE(a, nullptr);
    // Re-initialising while a is allocated keeps the old size and keeps a valid. TearDown frees a
    // afterwards.
    dos::arena_init(50 * dos::kParagraph);
    EXPECT_TRUE(dos::is_block(a));
    EXPECT_EQ(dos::largest_free_block(), kArenaBytes - 16);
}

#if defined(__SANITIZE_ADDRESS__)
// Built only under AddressSanitizer. Writes to freed arena bytes must abort with a poison report.
TEST_F(DosMemory, UseOfFreedArenaSpaceIsCaught) {
    uint8_t* a = alloc(32);
    ASSERT_NE(a, nullptr);
    a[31] = 1;
    ASSERT_TRUE(dos::block_free(a));
    EXPECT_DEATH(
        {
            volatile uint8_t* p = a;
            p[0] = 2;
        },
        "use-after-poison");
    uint8_t* b = alloc(20);  // the same place, 2 paragraphs, usable again
    ASSERT_EQ(b, a);
    b[31] = 3;
    // Shrinking poisons the freed tail, so b[16] is caught while b[0..15] stays usable.
    EXPECT_TRUE(dos::block_resize(16, b));
    EXPECT_DEATH(
        {
            volatile uint8_t* p = b;
            p[16] = 4;
        },
        "use-after-poison");
}
#endif

// The arena's size from KAVRIN_MEMORY, checked in a fresh process.
TEST(DosMemoryChild, ReportsItsSize) {
    // The expected size comes from the parent test. When run directly without it, the test skips.
    const char* expected = std::getenv("KAVRIN_TEST_ARENA_SIZE");
    if (expected == nullptr) GTEST_SKIP() << "run by DosMemorySize";
    EXPECT_EQ(dos::largest_free_block(), std::strtoul(expected, nullptr, 10));
}

TEST(DosMemorySize, FromTheEnvironment) {
    const std::string exe = testutil::self_exe();
    ASSERT_FALSE(exe.empty());
    struct Case {
        const char* setting;
        const char* size;
    };
    const Case cases[] = {
        {"KAVRIN_MEMORY", "2500000"},  // unset: the default
        {"KAVRIN_MEMORY=300000", "300000"},
        {"KAVRIN_MEMORY=1000", "992"},  // whole paragraphs
        {"KAVRIN_MEMORY=", "2500000"},
        // Values that cannot be used give the default.
        {"KAVRIN_MEMORY=lots", "2500000"},
        {"KAVRIN_MEMORY=-300000", "2500000"},
        {"KAVRIN_MEMORY= 300000", "2500000"},
        {"KAVRIN_MEMORY=8", "2500000"},
        {"KAVRIN_MEMORY=4294967296", "2500000"},
    };
    for (const Case& c : cases) {
        // Each case runs this same executable filtered to the child test, with the setting in its
        // environment and "/" as the working directory.
        testutil::RunResult r = testutil::run_program(
            {exe, "--gtest_filter=DosMemoryChild.*"},
            {c.setting, std::string("KAVRIN_TEST_ARENA_SIZE=") + c.size}, "/");
        EXPECT_EQ(r.exit_code, 0) << c.setting << "\n" << r.output;
        // A skip would mean the expected size never reached the child, so the case would prove
        // nothing.
        EXPECT_EQ(r.output.find("SKIPPED"), std::string::npos) << r.output;
    }
}

}  // namespace
