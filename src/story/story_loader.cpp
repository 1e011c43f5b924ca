#include "story/story_loader.h"

#include <cstdint>
#include <limits>

#include "story/dialog_keys.h"
#include "story/file_io.h"
#include "story/ini_document.h"

namespace {

constexpr std::string_view kDialogPrefix = "dialog";

}  // namespace

TdialogClass ReadDialog(const IniDocument& story, std::int32_t id) {
    const std::string section = DialogSection(id);
    TdialogClass dialog;
    dialog.id = id;
    for (const DialogKey& key : kDialogKeys) {
        switch (key.kind) {
            case DialogKeyKind::Text:
                dialog.*key.text = story.ReadText(section, key.name, key.defaultText);
                break;
            case DialogKeyKind::Integer:
                dialog.*key.integer = story.ReadInteger(section, key.name, key.defaultInteger);
                break;
            case DialogKeyKind::Flag:
                dialog.*key.flag = story.ReadFlag(section, key.name, key.defaultFlag);
                break;
        }
    }
    return dialog;
}

std::string DialogSection(std::int64_t number) {
    return std::string(kDialogPrefix) + std::to_string(number);
}

std::optional<std::int32_t> DialogNumberOf(std::string_view sectionName) {
    if (sectionName.size() <= kDialogPrefix.size() ||
        !IniNamesMatch(sectionName.substr(0, kDialogPrefix.size()), kDialogPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = sectionName.substr(kDialogPrefix.size());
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
    if (number >= std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::size_t StoryLength(const IniDocument& story) {
    // The story is the run of dialog sections from dialog0 up to the first
    // number that has none; dialogs after a gap are never read.
    std::size_t count = 0;
    while (count < static_cast<std::size_t>(INT32_MAX) && story.HasSection(DialogSection(count))) {
        ++count;
    }
    return count;
}

DialogTable ReadStory(const IniDocument& story) {
    const std::size_t count = StoryLength(story);
    DialogTable dialogs;
    dialogs.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        dialogs.push_back(ReadDialog(story, static_cast<std::int32_t>(j)));
    }
    return dialogs;
}

std::optional<DialogTable> LoadStory(const std::string& path) {
    if (!IsRegularFile(path)) {
        return std::nullopt;
    }
    IniDocument story = IniDocument::Open(path);
    DialogTable dialogs = ReadStory(story);
    story.Close();
    return dialogs;
}
