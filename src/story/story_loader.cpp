#include "story/story_loader.h"

#include <cstdint>
#include <filesystem>

#include "story/ini_document.h"

namespace {

std::string DialogSection(std::int64_t number) {
    return "dialog" + std::to_string(number);
}

}  // namespace

TdialogClass ReadDialog(const IniDocument& story, std::int32_t id) {
    const std::string section = DialogSection(id);
    TdialogClass dialog;
    dialog.id = id;
    dialog.message = story.ReadText(section, "message", {});
    dialog.firstAnswer = story.ReadText(section, "firstAnswer", {});
    dialog.firstDirection = story.ReadInteger(section, "firstDirection", 0);
    dialog.secondAnswer = story.ReadText(section, "secondAnswer", {});
    dialog.secondDirection = story.ReadInteger(section, "secondDirection", 0);
    dialog.thirdAnswer = story.ReadText(section, "thirdAnswer", {});
    dialog.thirdDirection = story.ReadInteger(section, "thirdDirection", 0);
    dialog.fourthAnswer = story.ReadText(section, "fourthAnswer", {});
    dialog.fourthDirection = story.ReadInteger(section, "fourthDirection", 0);
    dialog.image = story.ReadText(section, "image", {});
    dialog.music = story.ReadText(section, "music", {});
    dialog.video = story.ReadText(section, "video", {});
    dialog.prevMusicStop = story.ReadFlag(section, "prevMusicStop", false);
    return dialog;
}

DialogTable ReadStory(const IniDocument& story) {
    // The story is the run of dialog sections from dialog0 up to the first
    // number that has none; dialogs after a gap are never read.
    std::size_t count = 0;
    while (count < static_cast<std::size_t>(INT32_MAX) && story.HasSection(DialogSection(count))) {
        ++count;
    }
    DialogTable dialogs;
    dialogs.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        dialogs.push_back(ReadDialog(story, static_cast<std::int32_t>(j)));
    }
    return dialogs;
}

std::optional<DialogTable> LoadStory(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    IniDocument story = IniDocument::Open(path);
    DialogTable dialogs = ReadStory(story);
    story.Close();
    return dialogs;
}
