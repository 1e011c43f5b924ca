/*
 * Records, as each dialog is read, the written text of each direction that the table holds as 0
 * but that is no number, and a prevMusicStop word that contradicts the table's flag. Each dialog
 * gets one byte in bits_ with a bit per slot, and each non-empty text is copied into texts_ under
 * the key index * kSlots + slot. Add appends dialogs in index order and slots in ascending order,
 * so texts_ stays sorted, and Text's binary search depends on that.
 */
#include "check/written_values.h"

#include <algorithm>
#include <string>

#include "story/ascii_case.h"
#include "story/dialog_keys.h"
#include "story/ini_integer.h"

namespace {

constexpr std::size_t kPrevMusicStop = DialogKeyIndex("prevMusicStop");

}  // namespace

std::optional<bool> FlagWordMeaning(std::string_view text) {
    const std::string word = LowerAscii(text);
    if (word == "true" || word == "yes" || word == "on") {
        return true;
    }
    if (word == "false" || word == "no" || word == "off") {
        return false;
    }
    // Words are compared after lowering their case, so "YES" means true. A number such as "2" also
    // means true.
    if (const std::optional<std::int32_t> number = ConvertInteger(text)) {
        return *number != 0;
    }
    return std::nullopt;
}

void WrittenValues::Add(const TdialogClass& dialog, DialogValues values) {
    const std::uint64_t at = bits_.size();
    std::uint8_t bits = 0;
    // The bit is set even for an empty text, and Text then gives an empty view rather than
    // nothing.
    const auto keep = [&](std::size_t slot, std::string_view text) {
        bits = static_cast<std::uint8_t>(bits | 1U << slot);
        if (!text.empty()) {
            texts_.emplace_back(at * kSlots + slot, std::string(text));
        }
    };
    const std::int32_t directions[] = {dialog.firstDirection, dialog.secondDirection,
                                       dialog.thirdDirection, dialog.fourthDirection};
    for (std::size_t a = 0; a < 4; ++a) {
        // Only directions the table holds as 0 are looked at. Among those, a written "0" or any
        // integer text counts as meant.
        if (directions[a] != 0) {
            continue;
        }
        const std::string_view text = values[kDirectionKeys[a]].value_or("");
        if (text != "0" && !ConvertInteger(text)) {
            keep(a, text);
        }
    }
    // "0" and "1" read as what they mean; an absent flag means nothing.
    if (const std::optional<std::string_view> flag = values[kPrevMusicStop];
        flag && *flag != "0" && *flag != "1") {
        const std::optional<bool> meaning = FlagWordMeaning(*flag);
        // For example, "yes" where the dialog holds false is kept. "off" where it holds false
        // agrees and is not kept. A word with no meaning is skipped.
        if (meaning && *meaning != dialog.prevMusicStop) {
            keep(kFlagSlot, *flag);
        }
    }
    bits_.push_back(bits);
}

std::optional<std::string_view> WrittenValues::Text(std::size_t at, std::size_t slot) const {
    if (at >= bits_.size() || (bits_[at] >> slot & 1U) == 0) {
        return std::nullopt;
    }
    // For example, dialog 3, slot 4 gives the key 3 * 8 + 4 = 28.
    const std::uint64_t key = static_cast<std::uint64_t>(at) * kSlots + slot;
    const auto found = std::lower_bound(texts_.begin(), texts_.end(), key,
                                        [](const std::pair<std::uint64_t, std::string>& kept,
                                           std::uint64_t k) { return kept.first < k; });
    // A set bit with no stored entry means the written text was empty.
    return found != texts_.end() && found->first == key ? std::string_view(found->second)
                                                        : std::string_view();
}

WrittenTexts WrittenValues::Texts(std::size_t at) const {
    WrittenTexts texts;
    // With no bit set, every field stays nothing.
    if (at >= bits_.size() || bits_[at] == 0) {
        return texts;
    }
    for (std::size_t a = 0; a < 4; ++a) {
        texts.notNumbers[a] = Text(at, a);
    }
    texts.flagAgainst = Text(at, kFlagSlot);
    return texts;
}
