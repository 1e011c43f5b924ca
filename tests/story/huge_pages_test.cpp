#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "story/huge_pages.h"

namespace {

TEST(HugePagesTest, ASizeThatWouldWrapRoundIsRefused) {
    EXPECT_THROW(MapHugePages(SIZE_MAX - 100), std::bad_alloc);
    HugePageBytes bytes;
    EXPECT_THROW(bytes.Reserve(SIZE_MAX - kHugePageSize / 2), std::bad_alloc);
    EXPECT_EQ(bytes.Capacity(), 0U);
}

TEST(HugePagesTest, ALargeBlockIsZeroedWritableAndAligned) {
    constexpr std::size_t kBytes = 3 * kHugePageSize + 5;
    auto* const at = static_cast<unsigned char*>(MapHugePages(kBytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % kHugePageSize, 0U);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[kBytes - 1], 0);
    at[kBytes - 1] = 7;
    UnmapHugePages(at, kBytes);

    std::vector<int, HugePageAllocator<int>> table(kHugePageSize / sizeof(int) + 1, 3);
    EXPECT_EQ(table.back(), 3);
}

}  // namespace
