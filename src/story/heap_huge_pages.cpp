#include "story/heap_huge_pages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__) && defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "story/huge_pages.h"

#if defined(__GLIBC__) && defined(__linux__) && defined(MADV_HUGEPAGE)

namespace {

// Below this, one whole huge page or none would lie in the growth.
constexpr std::size_t kWorthGrowing = std::size_t{4} << 20;

// glibc's heap grows only by blocks smaller than its mapping threshold; larger
// ones get mappings of their own. Freeing such a mapping raises the threshold
// to its size, up to 32 MiB on 64-bit systems, and the heap then keeps up to
// twice that free at its top before it gives memory back. The heap is grown
// in pieces below the raised threshold, and never past what its top keeps.
// mallopt could grow it in one call, but setting any of these values stops
// the threshold's adjusting for good: every picture's pixels would then be
// mapped afresh, two thousand page faults a 1080p decode.
constexpr std::size_t kLargestRaise =
    sizeof(long) == 8 ? std::size_t{32} << 20 : std::size_t{512} << 10;
constexpr std::size_t kRaiseMargin = std::size_t{64} << 10;
constexpr std::size_t kLargestPiece = kLargestRaise - 2 * kRaiseMargin;
constexpr std::size_t kLargestGrowth = kLargestRaise * 7 / 4;
constexpr std::size_t kPieces = 2;
static_assert(kLargestGrowth <= kPieces * kLargestPiece);

std::uintptr_t Address(const void* at) {
    return reinterpret_cast<std::uintptr_t>(at);
}

}  // namespace

void GrowHeapInHugePages(std::size_t bytes) {
    if (bytes < kWorthGrowing) {
        return;
    }
    bytes = std::min(bytes, kLargestGrowth);
    const std::size_t piece = std::min(bytes, kLargestPiece);
    // Where the threshold is high already, this block grows the heap itself.
    const std::uintptr_t before = Address(sbrk(0));
    // Volatile, so that the compiler keeps blocks that are freed unused.
    void* volatile raise = std::malloc(piece + kRaiseMargin);
    std::free(raise);

    std::array<void* volatile, kPieces> pieces{};
    std::size_t left = bytes;
    for (std::size_t i = 0; i < kPieces && left > 0; ++i) {
        const std::size_t size = std::min(left, piece);
        pieces[i] = std::malloc(size);
        left -= size;
    }
    // Only the new part of the heap is untouched, and only whole aligned huge
    // pages of it can be huge pages. Under a sanitizer's allocator, or once
    // the threshold is fixed by the environment, the heap has not grown.
    const std::uintptr_t after = Address(sbrk(0));
    if (after > before) {
        AdviseHugePages(reinterpret_cast<void*>(before), after - before);
    }
    // The last piece, next to the heap's top, goes first, so that each freed
    // piece joins the top and the strings are cut from it in order.
    for (std::size_t i = kPieces; i-- > 0;) {
        std::free(pieces[i]);
    }
}

#else

void GrowHeapInHugePages(std::size_t) {}

#endif
