#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/story_graph.h"
#include "story/dialog.h"

// One command of a planned playthrough and the dialog it is typed at: an
// answer's number ("1" to "4") or "restart".
struct PlannedStep {
    std::int32_t dialog = 0;
    std::string command;
};

// A script that starts at dialog 0 and ends at its ending; kNoEnding when
// the story has no ending it can reach.
struct PlannedScript {
    static constexpr std::int32_t kNoEnding = -1;
    std::int32_t ending = kNoEnding;
    std::vector<PlannedStep> steps;
};

struct PlaythroughPlan {
    std::vector<PlannedScript> scripts;
    // Answers that lead somewhere from a reachable dialog: each must be
    // typed once, so they are also the fewest commands any plan can have.
    std::size_t answersToFollow = 0;
    // The endings that such answers lead to: each must be reached, so no plan
    // of one script per ending has fewer scripts.
    std::size_t endingsToReach = 0;
    std::size_t Commands() const;
};

// Scripts that together follow every answer leading somewhere from a
// reachable dialog, one per ending reached, found greedily: each walk from
// dialog 0 takes an answer not yet followed where the dialog has one, else
// goes the shortest way to the nearest dialog that has one, and when none is
// left within reach heads for the nearest ending. A walk that can reach no
// ending is ended with restart and goes before another walk in some script;
// walks that end at one ending are joined by restart.
PlaythroughPlan PlanPlaythroughs(const DialogTable& dialogs, const StoryGraph& graph);

// For each dialog, the answers a reader types from dialog 0 to reach it by
// the fewest answers, earlier answers first among chains of one length:
// empty for dialog 0, nothing for a dialog no chain reaches.
std::vector<std::optional<std::vector<int>>> ShortestAnswersFromStart(const DialogTable& dialogs);
