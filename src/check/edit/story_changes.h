#pragma once

#include <cstddef>
#include <string>

#include "check/finding.h"

// What a change did to a story's links: the story file as it is now against
// an earlier version of it. Dialogs are matched by their content, not their
// number, so a renumbering is no change at all: first by their message (its
// answers, media and the messages their answers lead to break ties), then,
// for edited text, by the most similar message.
//
// Findings, at lines of the story as it is now:
// - "answer-retargeted" (warning): an answer whose text is the same but that
//   now leads to another dialog than before;
// - "dialog-removed" (note): a dialog of the old version with no match, at
//   each answer that led to it there (line 1 when none is left);
// - "dialog-added" (note): a dialog with no match in the old version;
// - "dialog-edited" (note): a dialog matched by its most similar message;
// - "ending-lost" (warning): an ending of the old version that no chain of
//   answers reaches any more.
struct StoryChanges {
    Findings findings;  // sorted by line
    std::size_t matchedByMessage = 0;
    std::size_t matchedBySimilarMessage = 0;
    std::size_t added = 0;
    std::size_t removed = 0;
};

// Raises std::runtime_error when either file cannot be read; the old one is
// read as the checker's other inputs are (ReadToolInput).
StoryChanges CompareStories(const std::string& oldStoryFile, const std::string& storyFile);

// "matched 40 dialogs by their message and 1 by a similar message; 1 added,
// 1 removed".
std::string StoryChangesSummary(const StoryChanges& changes);
