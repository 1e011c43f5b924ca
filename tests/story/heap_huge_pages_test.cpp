#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "story/heap_huge_pages.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEAP_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_UNDER_SANITIZER 1
#endif

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Whether the system hands out huge pages to memory that asks for them.
bool HugePagesOnRequest() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    return std::getline(mode, modes) && modes.find("[never]") == std::string::npos;
}

struct Mapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool asksForHugePages = false;
};

// The process's mappings, and whether each has asked for huge pages: a
// property of the mapping, whether or not the system has granted any yet.
std::vector<Mapping> Mappings() {
    std::ifstream smaps("/proc/self/smaps");
    std::vector<Mapping> mappings;
    for (std::string line; std::getline(smaps, line);) {
        const std::size_t dash = line.find('-');
        if (dash < line.find(' ')) {
            Mapping& m = mappings.emplace_back();
            m.begin = std::stoull(line.substr(0, dash), nullptr, 16);
            m.end = std::stoull(line.substr(dash + 1), nullptr, 16);
        } else if (line.starts_with("VmFlags:") && !mappings.empty()) {
            std::istringstream flags(line.substr(8));
            for (std::string flag; flags >> flag;) {
                mappings.back().asksForHugePages = mappings.back().asksForHugePages || flag == "hg";
            }
        }
    }
    return mappings;
}

// How much of the strings' text lies in memory that asks for huge pages.
double ShareInHugePages(const std::vector<std::string>& strings) {
    const std::vector<Mapping> mappings = Mappings();
    std::size_t inHuge = 0;
    std::size_t all = 0;
    for (const std::string& s : strings) {
        const auto at = reinterpret_cast<std::uintptr_t>(s.data());
        for (const Mapping& m : mappings) {
            if (m.begin <= at && at < m.end) {
                inHuge += m.asksForHugePages ? s.size() : 0;
            }
        }
        all += s.size();
    }
    return static_cast<double>(inHuge) / static_cast<double>(all);
}

std::uintptr_t HeapEnd() {
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// Twice, since the first growth leaves the heap taking large blocks from
// itself, and the second then grows it by other means.
TEST(HeapHugePagesTest, StringsAllocatedAfterGrowingTheHeapLieInHugePages) {
#if !defined(__GLIBC__) || defined(HEAP_UNDER_SANITIZER)
    GTEST_SKIP() << "the heap is not glibc's own";
#endif
    if (!HugePagesOnRequest()) {
        GTEST_SKIP() << "the system gives no huge pages";
    }
    std::vector<std::vector<std::string>> rounds(2);
    for (std::vector<std::string>& strings : rounds) {
        SCOPED_TRACE("round " + std::to_string(&strings - rounds.data() + 1));
        GrowHeapInHugePages(24 * kMiB);
        strings.reserve(20'000);
        for (int i = 0; i < 20'000; ++i) {
            strings.emplace_back(1000, static_cast<char>('a' + i % 26));
        }
        EXPECT_GE(ShareInHugePages(strings), 0.75);
    }
}

TEST(HeapHugePagesTest, ASmallAmountLeavesTheHeapAsItIs) {
#if !defined(__GLIBC__) || defined(HEAP_UNDER_SANITIZER)
    GTEST_SKIP() << "the heap is not glibc's own";
#endif
    const std::uintptr_t before = HeapEnd();
    GrowHeapInHugePages(kMiB);
    EXPECT_EQ(HeapEnd(), before);
}

}  // namespace
