#pragma once

#include <cstdint>

// Hears where the reader's own commands take the story: a new start (restart,
// load) or an answer followed. Told only once the dialog is on screen.
class ReaderMoves {
  public:
    virtual ~ReaderMoves() = default;
    virtual void StartedAt(std::int32_t dialog) = 0;
    // Answer 1 to 4 of dialog from was followed to the dialog now current.
    virtual void Answered(std::int32_t from, int answer) = 0;
};
