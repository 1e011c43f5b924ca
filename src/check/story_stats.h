#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/media_check.h"
#include "check/story_graph.h"
#include "story/dialog.h"

// A chain of answers from dialog 0: the dialogs it shows, in order, and the
// words they hold.
struct StoryChain {
    std::vector<std::int32_t> dialogs;
    std::size_t words = 0;
};

// How a reader reaches one ending: by the fewest dialogs, and by the most
// dialogs without showing one twice; the most is unbounded when a loop lies
// on some way to the ending, and then names that loop's dialogs.
struct EndingChains {
    std::int32_t ending = 0;
    StoryChain shortest;
    std::optional<StoryChain> longest;
    std::vector<std::int32_t> loopOnTheWay;
};

// The story in numbers.
struct StoryStats {
    std::size_t dialogs = 0;
    std::size_t reachable = 0;
    std::vector<std::int32_t> unreachable;
    // Answers with a text or a direction: those whose direction leads to a
    // dialog of the story, and the others.
    std::size_t answersLeading = 0;
    std::size_t answersLeadingNowhere = 0;
    // Reachable dialogs with no answer leading anywhere.
    std::vector<std::int32_t> endings;
    // The strongly connected parts of more than one reachable dialog, each
    // ascending, ordered by their smallest dialog.
    std::vector<std::vector<std::int32_t>> loops;
    // Words of the message and the answers, per dialog.
    std::vector<std::size_t> words;
    std::size_t totalWords = 0;
    std::vector<EndingChains> chains;
    // Filled in by the caller, from the media check.
    MediaCounts media;
};

// Words by Unicode's word boundaries: the pieces between two boundaries that
// hold a letter or a digit.
std::size_t CountWords(const std::string& utf8);

// Linear in dialogs plus answers, the longest chains included: they are found
// on the story with its loops condensed.
StoryStats ComputeStoryStats(const DialogTable& dialogs, const StoryGraph& graph);
