#pragma once

#include <chrono>
#include <cstdint>

#include "commands/reader_moves.h"
#include "live/reader_path.h"
#include "presentation/game.h"
#include "presentation/presenter.h"
#include "presentation/screen.h"

// Reads the story file again while the reader plays, and keeps the reader's
// place: the reader's own moves build the path, and a reload follows it
// through the new story.
class StoryReload : public ReaderMoves {
  public:
    StoryReload(Game& game, Screen& screen, Presenter& presenter)
        : game_(game), screen_(screen), presenter_(presenter) {}

    // The story's start: the path begins at the current dialog.
    void Started();
    void StartedAt(std::int32_t dialog) override;
    void Answered(std::int32_t from, int answer) override;

    // Reads game.ini again. When it loads with at least one dialog, the new
    // story replaces the old one, the dialog the path reaches is presented
    // again (with a line where the path broke) and it says true. Otherwise
    // the old story stays on screen and one line at the end says why.
    // Errors of the presentation itself (an undecodable picture) are raised.
    bool Reload();

    // Frees the story that the last reload replaced; until then it is kept,
    // so that freeing a large one does not delay the new dialog on screen.
    void ForgetFormerStory() { former_ = DialogTable{}; }

    const ReaderPath& Path() const { return path_; }

    // What the last successful reload spent on each of its parts.
    struct Times {
        std::chrono::nanoseconds load{};
        std::chrono::nanoseconds walk{};
        std::chrono::nanoseconds present{};
    };
    const Times& LastTimes() const { return times_; }

  private:
    Game& game_;
    Screen& screen_;
    Presenter& presenter_;
    ReaderPath path_;
    DialogTable former_;
    Times times_;
};
