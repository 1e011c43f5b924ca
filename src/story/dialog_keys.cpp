#include "story/dialog_keys.h"

#include <cstdint>

#include "story/ascii_case.h"
#include "story/ini_document.h"

namespace {

// The dialog keys by their length and folded first letter, which tell every
// one of them apart: a name is looked up in one slot instead of among all.
constexpr std::size_t kSlotCount = 32;
constexpr std::uint8_t kNoKey = 0xFF;

constexpr std::size_t SlotOf(std::size_t size, char first) {
    return (size * 4 + static_cast<unsigned char>(LowerAscii(first))) % kSlotCount;
}

constexpr std::array<std::uint8_t, kSlotCount> KeysBySlot() {
    std::array<std::uint8_t, kSlotCount> slots{};
    slots.fill(kNoKey);
    for (std::size_t k = 0; k < kDialogKeys.size(); ++k) {
        const std::string_view name = kDialogKeys[k].name;
        std::uint8_t& slot = slots[SlotOf(name.size(), name.front())];
        if (slot != kNoKey) {
            throw std::logic_error("two dialog keys share a slot");
        }
        slot = static_cast<std::uint8_t>(k);
    }
    return slots;
}

constexpr std::array<std::uint8_t, kSlotCount> kKeysBySlot = KeysBySlot();

}  // namespace

std::optional<std::size_t> FindDialogKey(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const std::uint8_t k = kKeysBySlot[SlotOf(name.size(), name.front())];
    if (k == kNoKey) {
        return std::nullopt;
    }
    // Keys are mostly written as the table writes them: that is compared
    // first, inline.
    const std::string_view key = kDialogKeys[k].name;
    if (name == key || IniNamesMatch(name, key)) {
        return k;
    }
    return std::nullopt;
}
