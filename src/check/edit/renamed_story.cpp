/*
 * Checks that rewritten story bytes hold the same story under new numbers. RenamingDifferenceOf
 * parses the rewritten bytes with a DialogHeaders observer and compares the sorted header numbers
 * with the sorted new numbers it expects. Then, for each dialog, it reads the first value of every
 * key in the old section and in the renamed one and compares them field by field, directions
 * through renamedTarget. The first difference found comes back with the dialog's index and the
 * key's name, and nothing comes back when all agree.
 */
#include "check/edit/renamed_story.h"

#include <algorithm>
#include <array>
#include <vector>

#include "story/dialog_keys.h"
#include "story/ini_document.h"
#include "story/story_loader.h"

namespace {

// The key names in kDialogKeys order, built at compile time, for ReadFirstValues.
constexpr std::array<std::string_view, kDialogKeyCount> kKeyNames = [] {
    std::array<std::string_view, kDialogKeyCount> names;
    for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
        names[k] = kDialogKeys[k].name;
    }
    return names;
}();

// A dialog's values as the reader gives them, in the order of kDialogKeys.
using ReadValues = std::array<std::optional<std::string_view>, kDialogKeyCount>;

// Sees the numbers of the dialog section headers.
class DialogHeaders : public IniLineObserver {
  public:
    void OnLine(const IniLine& line) override {
        if (line.kind == IniLineKind::Header) {
            if (const std::optional<std::int32_t> number = DialogNumberOf(line.name)) {
                numbers.push_back(*number);
            }
        }
    }

    std::vector<std::int32_t> numbers;
};

// Whether two values of a text or flag key fill the dialog's field alike;
// directions are compared by where they lead.
bool SameField(const DialogKey& key, const std::optional<std::string_view>& a,
               const std::optional<std::string_view>& b) {
    // Integer keys are not compared here; FieldDifference checks the direction keys through the
    // rename.
    switch (key.kind) {
        case DialogKeyKind::Text:
            // A missing value counts as the key's default, so an absent key and one written with
            // its default value compare equal.
            return a.value_or(key.defaultText) == b.value_or(key.defaultText);
        case DialogKeyKind::Flag:
            // Flags compare by the value the reader makes of them, not by their spelling.
            return IniFlagValue(a.value_or(""), key.defaultFlag) ==
                   IniFlagValue(b.value_or(""), key.defaultFlag);
        case DialogKeyKind::Integer:
            return true;
    }
    return true;
}

std::int32_t Direction(const ReadValues& values, std::size_t key) {
    // Read as the reader does, so a missing value gives the key's default, and texts written
    // differently that read as one number compare equal.
    return IniIntegerValue(values[key].value_or(""), kDialogKeys[key].defaultInteger);
}

// The first key whose value differs between a dialog before and after its
// renaming, or empty.
std::string_view FieldDifference(const ReadValues& before, const ReadValues& after,
                                 const RenamedTarget& renamedTarget) {
    for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
        if (!SameField(kDialogKeys[k], before[k], after[k])) {
            return kDialogKeys[k].name;
        }
    }
    for (const std::size_t key : kDirectionKeys) {
        // The new direction must be the old one's target under the rename: with 3→7, a
        // firstDirection of 3 must now read 7.
        if (Direction(after, key) != renamedTarget(Direction(before, key))) {
            return kDialogKeys[key].name;
        }
    }
    return {};
}

// Whether the section is there for the player: a value read says so without
// looking it up again.
bool Present(const ReadValues& values, const IniDocument& story, const std::string& section) {
    // Any value read proves the section is there; HasSection is asked only when none was read,
    // which a section without keys needs.
    return std::any_of(
               values.begin(), values.end(),
               [](const std::optional<std::string_view>& value) { return value.has_value(); }) ||
           story.HasSection(section);
}

}  // namespace

std::optional<RenamingDifference> RenamingDifferenceOf(const IniDocument& story,
                                                       std::string_view renamedBytes,
                                                       std::span<const RenamedDialog> dialogs,
                                                       const RenamedTarget& renamedTarget) {
    DialogHeaders headers;
    const IniDocument renamed =
        IniDocument::FromBytesInPlace(kStoryFileName, renamedBytes, &headers);
    std::vector<std::int32_t> expected;
    expected.reserve(dialogs.size());
    for (const RenamedDialog& dialog : dialogs) {
        expected.push_back(dialog.renamed);
    }
    // Both lists are sorted, so a header missing, extra or repeated makes them unequal, as
    // expected {0, 1, 2} against headers {0, 1, 1}.
    std::sort(expected.begin(), expected.end());
    std::sort(headers.numbers.begin(), headers.numbers.end());
    // No dialog index is given, because the difference lies in the set of sections.
    if (headers.numbers != expected) {
        return RenamingDifference{std::nullopt, "sections"};
    }
    ReadValues before;
    ReadValues after;
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        const std::string section = DialogSection(dialogs[i].number);
        const std::string renamedSection = DialogSection(dialogs[i].renamed);
        story.ReadFirstValues(section, kKeyNames, before);
        renamed.ReadFirstValues(renamedSection, kKeyNames, after);
        std::string_view differs = FieldDifference(before, after, renamedTarget);
        // Presence is only compared when all fields agree, so a differing key is named first.
        if (differs.empty() &&
            Present(before, story, section) != Present(after, renamed, renamedSection)) {
            differs = "presence";
        }
        if (!differs.empty()) {
            // i is the index into the dialogs span, not a dialog number.
            return RenamingDifference{i, std::string(differs)};
        }
    }
    return std::nullopt;
}
