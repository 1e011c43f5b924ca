/*
 * Exercises the huge-page helpers: MapHugePages and UnmapHugePages for raw blocks, HugePageBytes
 * and HugePageAllocator for storage, and AdviseHugePages for memory already in use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "story/huge_pages.h"

namespace {

// A size within a huge page of SIZE_MAX would wrap when rounded up to whole pages; both paths must
// throw bad_alloc, and a failed Reserve leaves Capacity at zero.
TEST(HugePagesTest, ASizeThatWouldWrapRoundIsRefused) {
    EXPECT_THROW(MapHugePages(SIZE_MAX - 100), std::bad_alloc);
    HugePageBytes bytes;
    EXPECT_THROW(bytes.Reserve(SIZE_MAX - kHugePageSize / 2), std::bad_alloc);
    EXPECT_EQ(bytes.Capacity(), 0U);
}

TEST(HugePagesTest, ALargeBlockIsZeroedWritableAndAligned) {
    // Five bytes past three huge pages, so the size is no whole number of pages and the last byte
    // lies in a fourth page.
    constexpr std::size_t kBytes = 3 * kHugePageSize + 5;
    auto* const at = static_cast<unsigned char*>(MapHugePages(kBytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % kHugePageSize, 0U);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[kBytes - 1], 0);
    at[kBytes - 1] = 7;
    UnmapHugePages(at, kBytes);

    // One int more than a huge page holds, so the vector's storage spans two pages.
    std::vector<int, HugePageAllocator<int>> table(kHugePageSize / sizeof(int) + 1, 3);
    EXPECT_EQ(table.back(), 3);
}

// Advice for a block of the heap, not aligned to huge pages and written in
// part already, keeps what it holds.
TEST(HugePagesTest, AdviceKeepsWhatABlockHolds) {
    std::string text(3 * kHugePageSize + 11, 'a');
    text[kHugePageSize + 1] = 'b';
    // Offset by three so the start is unaligned; the second call covers only ten bytes, far less
    // than a page.
    AdviseHugePages(text.data() + 3, text.size() - 3);
    AdviseHugePages(text.data(), 10);
    EXPECT_EQ(text.find_first_not_of('a'), kHugePageSize + 1);
    EXPECT_EQ(text.back(), 'a');
    text.back() = 'c';
    EXPECT_EQ(text.back(), 'c');
}

}  // namespace
