/*
 * Keeps the reader's place across rereads of the story file. Started, StartedAt and Answered
 * record each move into the path as dialogs of the table game_ holds. Reload loads a new table,
 * follows the path through it, puts the new table in game_ and has the presenter show the dialog
 * the path reached, timing each of these three steps.
 */
#include "live/story_reload.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "live/reload_texts.h"
#include "story/story_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Guards each index into game_.dialogs: a negative or too large number, such as -1, records
// nothing.
bool Inside(const Game& game, std::int32_t dialog) {
    return dialog >= 0 && static_cast<std::size_t>(dialog) < game.dialogs.size();
}

}  // namespace

void StoryReload::Started() {
    StartedAt(game_.currentDialog);
}

void StoryReload::StartedAt(std::int32_t dialog) {
    if (Inside(game_, dialog)) {
        path_.Start(game_.dialogs[static_cast<std::size_t>(dialog)]);
    }
}

void StoryReload::Answered(std::int32_t from, int answer) {
    // The third dialog handed to the path is whatever currentDialog holds at the moment of the
    // call.
    if (Inside(game_, from) && Inside(game_, game_.currentDialog)) {
        path_.Answered(game_.dialogs[static_cast<std::size_t>(from)], answer,
                       game_.dialogs[static_cast<std::size_t>(game_.currentDialog)]);
    }
}

bool StoryReload::Reload() {
    const Clock::time_point started = Clock::now();
    std::optional<DialogTable> story;
    // A file caught in the middle of a save is an expected moment of an
    // editing session, not an error: the old story stays until the next one.
    try {
        story = LoadStory(kStoryFileName);
    } catch (const std::exception& error) {
        screen_.AppendEntry(NotReloadedLine(error.what()));
        return false;
    }
    if (!story || story->empty()) {
        screen_.AppendEntry(NotReloadedLine(!story ? kNoStoryFileReason : kNoDialogsReason));
        return false;
    }
    const Clock::time_point loaded = Clock::now();

    // With no move recorded, the walk starts from the new story's first dialog.
    if (path_.Empty()) {
        path_.Start((*story)[0]);
    }
    // Needs the old table, so it runs before the exchange below replaces game_.dialogs.
    const ReaderPath::Walk walk = path_.FollowIn(*story, game_.dialogs);
    const Clock::time_point walked = Clock::now();

    // The old table moves into former_ instead of being destroyed here; ForgetFormerStory frees it
    // later.
    former_ = std::exchange(game_.dialogs, std::move(*story));
    presenter_.ShowAfterStoryChange(walk.dialog, walk.brokenLine);
    const Clock::time_point presented = Clock::now();
    times_ = {loaded - started, walked - loaded, presented - walked};
    return true;
}
