/*
 * Maps story dialogs onto INI sections named "dialog" followed by a decimal number. Each dialog is
 * read with one ReadFirstValues pass over kDialogKeyNames. FillDialog then sets the record's
 * fields through the member pointers in kDialogKeys and uses each key's default where the key is
 * absent. ReadStory measures the run with StoryLength and then looks each section up again by
 * name, while ReadStoryOnceAndClose lets the document walk the run once and give its text back as
 * it goes.
 */
#include "story/story_loader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "story/dialog_keys.h"
#include "story/file_io.h"
#include "story/ini_document.h"

namespace {

constexpr std::string_view kDialogPrefix = "dialog";

// The story is the run of dialog sections from dialog0 up to the first number
// that has none; dialogs after a gap are never read. Dialog numbers are 32-bit.
constexpr std::size_t kMostDialogs = INT32_MAX;

std::string DialogSectionAt(std::size_t j) {
    return DialogSection(static_cast<std::int64_t>(j));
}

// The names follow the order of kDialogKeys, so values[k] from ReadFirstValues lines up with
// kDialogKeys[k] in FillDialog.
constexpr std::array<std::string_view, kDialogKeyCount> kDialogKeyNames = [] {
    std::array<std::string_view, kDialogKeyCount> names;
    for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
        names[k] = kDialogKeys[k].name;
    }
    return names;
}();

// Fills dialog from the values of its keys, each read as its own ReadText,
// ReadInteger or ReadFlag would read it.
void FillDialog(std::span<const std::optional<std::string_view>> values, TdialogClass& dialog) {
    for (std::size_t k = 0; k < kDialogKeyCount; ++k) {
        const DialogKey& key = kDialogKeys[k];
        switch (key.kind) {
            case DialogKeyKind::Text:
                dialog.*key.text = values[k].value_or(key.defaultText);
                break;
            case DialogKeyKind::Integer:
                // An absent key is read as the empty text, which is how ReadInteger sees it, so
                // IniIntegerValue falls back to the key's default.
                dialog.*key.integer = IniIntegerValue(values[k].value_or(""), key.defaultInteger);
                break;
            case DialogKeyKind::Flag:
                dialog.*key.flag = IniFlagValue(values[k].value_or(""), key.defaultFlag);
                break;
        }
    }
}

void FillDialog(const IniDocument& story, std::string_view section, TdialogClass& dialog) {
    std::array<std::optional<std::string_view>, kDialogKeyCount> values;
    story.ReadFirstValues(section, kDialogKeyNames, values);
    FillDialog(values, dialog);
}

}  // namespace

TdialogClass ReadDialog(const IniDocument& story, std::int32_t id) {
    TdialogClass dialog;
    ReadDialogInto(story, id, dialog);
    return dialog;
}

void ReadDialogInto(const IniDocument& story, std::int32_t number, TdialogClass& dialog) {
    dialog.id = number;
    FillDialog(story, DialogSection(number), dialog);
}

TdialogClass ReadDialog(const IniDocument& story, std::int32_t id, const DialogRead& read) {
    std::array<std::optional<std::string_view>, kDialogKeyCount> values;
    story.ReadFirstValues(DialogSection(id), kDialogKeyNames, values);
    TdialogClass dialog;
    dialog.id = id;
    FillDialog(values, dialog);
    read(dialog, values);
    return dialog;
}

std::string DialogSection(std::int64_t number) {
    // 20 bytes hold any int64 in decimal with its sign ("-9223372036854775808" is 20 characters),
    // so to_chars always fits and end.ptr marks the end of the digits.
    std::array<char, kDialogPrefix.size() + 20> name{};
    const auto digits = kDialogPrefix.copy(name.data(), kDialogPrefix.size());
    const std::to_chars_result end =
        std::to_chars(name.data() + digits, name.data() + name.size(), number);
    return std::string(name.data(), end.ptr);
}

std::optional<std::int32_t> DialogNumberOf(std::string_view sectionName) {
    // The prefix is compared with ASCII letters folded, so "Dialog12" gives 12; "dialog" alone has
    // no digits and is refused.
    if (sectionName.size() <= kDialogPrefix.size() ||
        !IniNamesMatch(sectionName.substr(0, kDialogPrefix.size()), kDialogPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = sectionName.substr(kDialogPrefix.size());
    // At most ten digits and no leading zero, so each number has one spelling: "dialog07" is
    // refused, "dialog0" gives 0.
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    // Ten digits cannot overflow int64; INT32_MAX itself is refused, and kMostDialogs keeps the
    // run below that value as well.
    if (number >= std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::size_t StoryLength(const IniDocument& story) {
    return story.PresentRunLength(DialogSectionAt, kMostDialogs);
}

DialogTable ReadStory(const IniDocument& story) {
    const std::size_t count = StoryLength(story);
    DialogTable dialogs;
    // StoryLength has already found each section once, and FillDialog finds each one again by
    // name, so every section is looked up twice here.
    dialogs.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        TdialogClass& dialog = dialogs.emplace_back();
        dialog.id = static_cast<std::int32_t>(j);
        FillDialog(story, DialogSectionAt(j), dialog);
    }
    return dialogs;
}

std::optional<DialogTable> LoadStory(const std::string& path) {
    if (!IsRegularFile(path)) {
        return std::nullopt;
    }
    // A path that fails IsRegularFile has already given no table; Open raises for a file that
    // exists but cannot be read.
    IniDocument story = IniDocument::Open(path);
    return ReadStoryOnceAndClose(story, {}, {});
}

DialogTable ReadStoryOnceAndClose(IniDocument& story, const StoryCounted& counted,
                                  const DialogRead& read) {
    DialogTable dialogs;
    // The story file is read once and closed: its text goes as the table
    // fills.
    story.ReadRunOnceAndClose(
        DialogSectionAt, kMostDialogs, kDialogKeyNames,
        [&](std::size_t count) {
            // counted runs before the first take, so this one reserve sizes the table for every
            // dialog.
            dialogs.reserve(count);
            if (counted) {
                counted(count);
            }
        },
        [&](std::size_t j, std::span<const std::optional<std::string_view>> values) {
            TdialogClass& dialog = dialogs.emplace_back();
            dialog.id = static_cast<std::int32_t>(j);
            FillDialog(values, dialog);
            // The values point into text that the document gives back as the reading goes, so read
            // must copy anything it keeps after the call.
            if (read) {
                read(dialog, values);
            }
        });
    return dialogs;
}
