#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "story/answers.h"
#include "story/dialog.h"

// The story as the reader can walk it: answer k of dialog d leads to its
// direction when that is not 0 and lies inside the table, whatever its text.
struct StoryGraph {
    // Dialogs that some chain of answers reaches from dialog 0 (dialog 0
    // included, when the table has it).
    std::vector<bool> reachable;
    // Reachable dialogs from which no ending (a dialog with no way on) can be
    // reached: only `restart` leaves them.
    std::vector<bool> trapped;
    // Dialogs with no way on.
    std::vector<bool> ending;
};

// Linear in dialogs plus answers.
StoryGraph AnalyseStory(const DialogTable& dialogs);

// The same from the AnswerTargets of each dialog of the table, in its order.
StoryGraph AnalyseAnswerTargets(std::span<const AnswerTargetList> targets);
