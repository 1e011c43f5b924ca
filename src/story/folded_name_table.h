#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "story/ascii_case.h"

// Positions by name, where names match as the reader matches them (byte for
// byte with only the ASCII letters folded) and the first position added under
// a name is the one kept. The names themselves stay with the caller, who tells
// the table the name of a position: eight bytes a slot, no allocation a name.
class FoldedNameTable {
  public:
    // NameOf: std::string_view(std::uint32_t position).
    // Whether position became the first of its name.
    template <typename NameOf>
    bool AddFirst(std::string_view name, std::uint32_t position, const NameOf& nameOf);

    // AddFirst for many positions in their order, sized once and with the
    // slots fetched ahead of use, since each slot is a miss of the cache in a
    // large table. hashes[i] is Hash of positions[i]'s name; onFirst(position)
    // is called for each position that becomes the first of its name.
    template <typename NameOf, typename OnFirst>
    void AddAllFirst(std::span<const std::uint32_t> positions,
                     std::span<const std::uint32_t> hashes, const NameOf& nameOf,
                     const OnFirst& onFirst);

    static std::uint32_t Hash(std::string_view name);

    template <typename NameOf>
    std::optional<std::uint32_t> Find(std::string_view name, const NameOf& nameOf) const;

    void Clear();

  private:
    struct Slot {
        std::uint32_t position = kEmpty;
        std::uint32_t hash = 0;
    };
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static constexpr std::size_t kFirstSize = 16;

    template <typename NameOf>
    bool AddHashed(std::string_view name, std::uint32_t hash, std::uint32_t position,
                   const NameOf& nameOf);
    template <typename NameOf>
    std::optional<std::uint32_t> FindHashed(std::string_view name, std::uint32_t hash,
                                            const NameOf& nameOf) const;
    void Reserve(std::size_t names);
    void Place(Slot slot);

    std::vector<Slot> slots_;  // a power of two, at most half of them used
    std::size_t used_ = 0;
};

inline std::uint32_t FoldedNameTable::Hash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ULL;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

inline void FoldedNameTable::Clear() {
    slots_.clear();
    used_ = 0;
}

inline void FoldedNameTable::Place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = slot.hash & mask;
    while (slots_[at].position != kEmpty) {
        at = (at + 1) & mask;
    }
    slots_[at] = slot;
}

inline void FoldedNameTable::Reserve(std::size_t names) {
    std::size_t size = slots_.empty() ? kFirstSize : slots_.size();
    while (names * 2 > size) {
        size *= 2;
    }
    if (size == slots_.size()) {
        return;
    }
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.position != kEmpty) {
            Place(slot);
        }
    }
}

template <typename NameOf>
bool FoldedNameTable::AddHashed(std::string_view name, std::uint32_t hash, std::uint32_t position,
                                const NameOf& nameOf) {
    if (FindHashed(name, hash, nameOf)) {
        return false;
    }
    Reserve(used_ + 1);
    Place({position, hash});
    ++used_;
    return true;
}

template <typename NameOf>
bool FoldedNameTable::AddFirst(std::string_view name, std::uint32_t position,
                               const NameOf& nameOf) {
    return AddHashed(name, Hash(name), position, nameOf);
}

template <typename NameOf, typename OnFirst>
void FoldedNameTable::AddAllFirst(std::span<const std::uint32_t> positions,
                                  std::span<const std::uint32_t> hashes, const NameOf& nameOf,
                                  const OnFirst& onFirst) {
    constexpr std::size_t kAhead = 32;
    Reserve(used_ + positions.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i + kAhead < positions.size()) {
            __builtin_prefetch(&slots_[hashes[i + kAhead] & mask]);
        }
        if (AddHashed(nameOf(positions[i]), hashes[i], positions[i], nameOf)) {
            onFirst(positions[i]);
        }
    }
}

template <typename NameOf>
std::optional<std::uint32_t> FoldedNameTable::FindHashed(std::string_view name, std::uint32_t hash,
                                                         const NameOf& nameOf) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].position != kEmpty; at = (at + 1) & mask) {
        if (slots_[at].hash == hash && SameIgnoringAsciiCase(nameOf(slots_[at].position), name)) {
            return slots_[at].position;
        }
    }
    return std::nullopt;
}

template <typename NameOf>
std::optional<std::uint32_t> FoldedNameTable::Find(std::string_view name,
                                                   const NameOf& nameOf) const {
    return FindHashed(name, Hash(name), nameOf);
}
