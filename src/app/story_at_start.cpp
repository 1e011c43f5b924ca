/*
 * Loads the story once at construction and keeps either the table or the exception thrown.
 * FirstPictures can then look at the first dialog early, and Take later hands over the table or
 * rethrows the saved error.
 */
#include "app/story_at_start.h"

#include <utility>

#include "presentation/media_names.h"
#include "story/story_loader.h"

StoryAtStart::StoryAtStart() {
    try {
        dialogs_ = LoadStory();
    } catch (...) {
        error_ = std::current_exception();
    }
}

std::vector<QString> StoryAtStart::FirstPictures() const {
    if (!dialogs_ || dialogs_->empty()) {
        return {};
    }
    const std::string& image = dialogs_->front().image;
    if (image.empty() || !MediaFileExists("pictures", image)) {
        return {};
    }
    return {QString::fromStdString(MediaPath("pictures", image))};
}

std::optional<DialogTable> StoryAtStart::Take() {
    if (error_) {
        // The exchange clears the error, so a second Take returns an empty optional instead of
        // throwing again.
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
    return std::exchange(dialogs_, std::nullopt);
}
