#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
    template <typename NameOf>
    void AddFirst(std::string_view name, std::uint32_t position, const NameOf& nameOf);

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

    static std::uint32_t Hash(std::string_view name);
    void Grow();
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

inline void FoldedNameTable::Grow() {
    std::vector<Slot> old(slots_.empty() ? kFirstSize : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.position != kEmpty) {
            Place(slot);
        }
    }
}

template <typename NameOf>
void FoldedNameTable::AddFirst(std::string_view name, std::uint32_t position,
                               const NameOf& nameOf) {
    if (Find(name, nameOf)) {
        return;
    }
    if ((used_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    Place({position, Hash(name)});
    ++used_;
}

template <typename NameOf>
std::optional<std::uint32_t> FoldedNameTable::Find(std::string_view name,
                                                   const NameOf& nameOf) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask; slots_[at].position != kEmpty; at = (at + 1) & mask) {
        if (slots_[at].hash == hash && SameIgnoringAsciiCase(nameOf(slots_[at].position), name)) {
            return slots_[at].position;
        }
    }
    return std::nullopt;
}
