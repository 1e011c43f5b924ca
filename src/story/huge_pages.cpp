#include "story/huge_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kPage = std::size_t{1} << 12;
constexpr std::size_t kHugePage = kHugePageSize;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

// Small blocks stay in small pages: a huge page for a few bytes would cost
// 2 MiB of memory.
std::size_t MappedSize(std::size_t bytes) {
    // Rounding up, with the extra piece for aligning, must not wrap round to a
    // small size.
    if (bytes > SIZE_MAX / 2) {
        throw std::bad_alloc();
    }
    return bytes < kHugePage ? RoundUp(bytes, kPage) : RoundUp(bytes, kHugePage);
}

void* MapAnonymous(std::size_t bytes) {
    void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return at;
}

}  // namespace

void* MapHugePages(std::size_t bytes) {
    const std::size_t size = MappedSize(bytes == 0 ? 1 : bytes);
    if (size < kHugePage) {
        return MapAnonymous(size);
    }
    // Only whole aligned 2 MiB pieces of a mapping can be huge pages: map one
    // piece more than needed and give back what lies outside the aligned part.
    auto* const raw = static_cast<char*>(MapAnonymous(size + kHugePage));
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw);
    char* const aligned = raw + (RoundUp(address, kHugePage) - address);
    if (aligned > raw) {
        munmap(raw, static_cast<std::size_t>(aligned - raw));
    }
    if (const std::size_t tail = static_cast<std::size_t>(raw + size + kHugePage - aligned) - size;
        tail > 0) {
        munmap(aligned + size, tail);
    }
    AdviseHugePages(aligned, size);
    return aligned;
}

void AdviseHugePages(void* at, std::size_t bytes) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = RoundUp(begin, kHugePage);
    const std::uintptr_t end = (begin + bytes) / kHugePage * kHugePage;
    if (end > first) {
        // Advice only: without huge pages the memory works the same.
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
}

void UnmapHugePages(void* at, std::size_t bytes) noexcept {
    if (at != nullptr) {
        munmap(at, MappedSize(bytes == 0 ? 1 : bytes));
    }
}

HugePageBytes::~HugePageBytes() {
    UnmapHugePages(data_, capacity_);
}

HugePageBytes::HugePageBytes(HugePageBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      released_(std::exchange(other.released_, 0)) {}

HugePageBytes& HugePageBytes::operator=(HugePageBytes&& other) noexcept {
    if (this != &other) {
        UnmapHugePages(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        released_ = std::exchange(other.released_, 0);
    }
    return *this;
}

void HugePageBytes::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    const std::size_t mapped = MappedSize(capacity);
    auto* const grown = static_cast<char*>(MapHugePages(mapped));
    if (size_ > 0) {
        std::memcpy(grown, data_, size_);
    }
    UnmapHugePages(data_, capacity_);
    data_ = grown;
    capacity_ = mapped;
}

void HugePageBytes::ReleaseBefore(std::size_t offset) {
    // Only a mapping of huge pages is aligned to them.
    if (capacity_ < kHugePage) {
        return;
    }
    const std::size_t end = std::min(offset, capacity_) / kHugePage * kHugePage;
    if (end > released_) {
        madvise(data_ + released_, end - released_, MADV_DONTNEED);
        released_ = end;
    }
}

void HugePageBytes::SetSize(std::size_t size) {
    size_ = size < capacity_ ? size : capacity_;
}
