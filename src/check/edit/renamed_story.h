#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class IniDocument;

// The proof that a renumbering's rewritten story file is the story it was
// made from with its dialogs renamed, read by the player's own reader: every
// dialog reads as before under its new number (its texts and flags the same,
// each direction leading to its target's new number), and the file holds no
// other dialog sections.

// One dialog of the story and the number it gets.
struct RenamedDialog {
    std::int32_t number = 0;
    std::int32_t renamed = 0;
};

// The new number a direction to number leads to: its dialog's new number, or
// number itself when no dialog has it.
using RenamedTarget = std::function<std::int32_t(std::int32_t)>;

struct RenamingDifference {
    // The position in dialogs of the one that does not read as before, or
    // nothing when the file holds other dialog sections than the renamed ones.
    std::optional<std::size_t> dialog;
    // What differs: a key's name, or "presence" when the section is found in
    // one file and not in the other.
    std::string what;
};

// What tells renamedBytes from story with every dialog renamed, or nothing
// when the two read as one story.
std::optional<RenamingDifference> RenamingDifferenceOf(const IniDocument& story,
                                                       std::string_view renamedBytes,
                                                       std::span<const RenamedDialog> dialogs,
                                                       const RenamedTarget& renamedTarget);
