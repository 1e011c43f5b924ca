#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "story/dialog.h"
#include "story/story_loader.h"

// What a flag's word says, where it says something: yes, on, true or a
// number other than 0 mean true; no, off, false and 0 mean false.
std::optional<bool> FlagWordMeaning(std::string_view text);

// What a dialog's values as written say beyond the table, for its check.
struct WrittenTexts {
    // Per answer: its direction's text where the direction reads as 0 and its
    // text is no number (the empty text where none is written).
    std::array<std::optional<std::string_view>, 4> notNumbers;
    // prevMusicStop's text where its word means the opposite of what the
    // dialog reads it as.
    std::optional<std::string_view> flagAgainst;
};

// What the checks of a story's dialogs need of their keys' values as written,
// beyond the dialog table: taken as each dialog is read, while its values are
// at hand, for checks that run once the story's lines are known, when the
// story file's text may be gone. The texts it gives stay valid while it
// lives and takes no more.
class WrittenValues {
  public:
    void Reserve(std::size_t dialogs) { bits_.reserve(dialogs); }
    // Takes the next dialog's, with the values it was read from.
    void Add(const TdialogClass& dialog, DialogValues values);
    // Those of the dialog added at that place.
    WrittenTexts Texts(std::size_t at) const;

  private:
    static constexpr std::size_t kFlagSlot = 4;
    static constexpr std::size_t kSlots = 8;

    std::optional<std::string_view> Text(std::size_t at, std::size_t slot) const;

    // Per dialog, a bit for each slot that holds a text.
    std::vector<std::uint8_t> bits_;
    // Copies of the texts that are not empty, by place * kSlots + slot, in
    // ascending order: such texts are rare.
    std::vector<std::pair<std::uint64_t, std::string>> texts_;
};
