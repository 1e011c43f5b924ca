#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "story/dialog.h"

// The way the reader came since the last start, restart or load: each dialog
// with its message, and the answer taken there with its text and target.
// After the story file changes it is followed through the new story, each
// dialog found by its message and each answer by its text, then by its number.
// A change never shortens it: only the reader's own moves do.
class ReaderPath {
  public:
    struct Visit {
        std::int32_t dialog = 0;
        std::string message;
        // The answer taken here (1 to 4), its text and its target; 0 on the
        // last visit.
        int answer = 0;
        std::string answerText;
        std::int32_t target = 0;
    };

    // Where following the path through a new story ends.
    struct Walk {
        // The deepest dialog of the new story that the path still reaches.
        std::int32_t dialog = 0;
        // The line saying where the path broke; empty when all of it holds.
        std::string brokenLine;
    };

    // A new start at dialog (restart, load, the story's start).
    void Start(const TdialogClass& dialog);
    // The reader, at the dialog where the path now ends, took answer (1 to
    // 4) of from to to. A path that a change left broken goes on from the
    // dialog the reader was shown.
    void Answered(const TdialogClass& from, int answer, const TdialogClass& to);

    // Follows the path through story (not empty), which replaces before. The
    // visits that hold take the new story's numbers and texts; those after a
    // break stay as they were, so that a later story that mends it reaches
    // them again.
    Walk FollowIn(const DialogTable& story, const DialogTable& before);

    bool Empty() const { return visits_.empty(); }
    const std::vector<Visit>& Visits() const { return visits_; }
    // How many visits, from the first, the last story followed reached.
    std::size_t Held() const { return held_; }

  private:
    std::vector<Visit> visits_;
    std::size_t held_ = 0;
};
