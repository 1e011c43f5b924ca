#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "story/dialog.h"

// Which dialogs the playthroughs showed and which answers they followed, added
// up over every script, against what a reader can reach from dialog 0.
class Coverage {
  public:
    explicit Coverage(const DialogTable& dialogs);

    // A dialog the presenter showed.
    void Visit(std::int32_t dialog);
    // Answer (1 to 4) of dialog that led to the dialog shown next.
    void Follow(std::int32_t dialog, int answer);

    // Four lines:
    //   coverage: V of R reachable dialogs visited, F of A answers followed
    //   visited: 0-3, 5
    //   never visited: 4, 6-9
    //   never followed: 1.2, 3.4
    // Numbers run together as ranges; answers are written dialog.answer; an
    // empty list is "none". Only reachable dialogs and the answers of
    // reachable dialogs that lead to a dialog of the story are counted.
    std::string Report() const;

    // One line for each answer never followed, with the answers a reader
    // types from dialog 0 to follow it by the fewest: "17.3: 1 1 2 1 3".
    std::string WaysToUnfollowed() const;

  private:
    std::vector<bool> reachable_;
    std::vector<std::array<bool, 4>> leads_;
    std::vector<bool> visited_;
    std::vector<std::array<bool, 4>> followed_;
    std::vector<std::optional<std::vector<int>>> shortest_;
};

// "0-3, 5, 7-8" for the numbers 0, 1, 2, 3, 5, 7, 8 (ascending); "none" for
// no numbers.
std::string NumberRanges(const std::vector<std::int32_t>& ascending);
