#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// The size of a huge page, from which blocks are worth mapping in them.
inline constexpr std::size_t kHugePageSize = std::size_t{1} << 21;

// Memory of its own mapping, asked for in huge pages where the system grants
// them when it is large: a large block then costs a few page faults instead
// of one for every 4 KiB page, and first touches of fresh memory are what a
// large story's load mostly waits for. Maps at least bytes of zeroed memory;
// raises std::bad_alloc when the system has none.
void* MapHugePages(std::size_t bytes);
// Unmaps what MapHugePages(bytes) gave, with the same bytes.
void UnmapHugePages(void* at, std::size_t bytes) noexcept;
// Asks for huge pages for the whole aligned huge pages of a block that is
// mostly untouched yet, such as a large std::string just reserved; the pages
// touched already stay as they are. Advice only: the block works the same.
void AdviseHugePages(void* at, std::size_t bytes) noexcept;

// A byte buffer that grows in a mapping of that kind.
class HugePageBytes {
  public:
    HugePageBytes() = default;
    ~HugePageBytes();
    HugePageBytes(HugePageBytes&& other) noexcept;
    HugePageBytes& operator=(HugePageBytes&& other) noexcept;
    HugePageBytes(const HugePageBytes&) = delete;
    HugePageBytes& operator=(const HugePageBytes&) = delete;

    char* Data() { return data_; }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    std::string_view View() const { return {data_, size_}; }
    // Makes room for at least capacity bytes, keeping the content (which may
    // move). Raises std::bad_alloc.
    void Reserve(std::size_t capacity);
    // Takes the first size bytes, at most the capacity, as the content.
    void SetSize(std::size_t size);
    // Gives the memory of the whole huge pages before offset back to the
    // system: what lay there is gone and reads as zero bytes.
    void ReleaseBefore(std::size_t offset);

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t released_ = 0;
};

// An allocator whose large blocks are mapped by MapHugePages and whose small
// ones come from the heap as usual.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < kHugePageSize) {
            return std::allocator<T>().allocate(n);
        }
        return static_cast<T*>(MapHugePages(n * sizeof(T)));
    }
    void deallocate(T* at, std::size_t n) noexcept {
        if (n * sizeof(T) < kHugePageSize) {
            std::allocator<T>().deallocate(at, n);
        } else {
            UnmapHugePages(at, n * sizeof(T));
        }
    }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};
