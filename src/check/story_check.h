#pragma once

#include <string>
#include <vector>

#include "check/finding.h"
#include "check/media_check.h"
#include "check/story_graph.h"
#include "story/dialog.h"

class IniLineObserver;

struct CheckOptions {
    // Decode every picture fully instead of reading its header.
    bool decode = false;
};

struct StoryCheck {
    // The dialog table exactly as the player loads it.
    DialogTable dialogs;
    StoryGraph graph;
    // Sorted by line.
    Findings findings;
    // Per dialog: whether an error stands in its section.
    std::vector<bool> hasError;
    // Per dialog: the findings that stand in its section, by their index.
    std::vector<std::vector<std::size_t>> dialogFindings;
    MediaCounts media;
};

// Checks the story file game.ini of storyFolder and the media it names, on
// the player's own reader, loader and media rules. Raises std::runtime_error
// when the story file is missing or cannot be read at all.
StoryCheck CheckStory(const std::string& storyFolder, const CheckOptions& options);

// The same check of a story file's text held in memory (an editor's unsaved
// text), with the media of storyFolder. The observer, when given, also sees
// each line as the reader classifies it. Raises std::runtime_error when the
// text is too large for the player.
StoryCheck CheckStoryText(const std::string& storyFolder, std::string text,
                          const CheckOptions& options, IniLineObserver* observer = nullptr);
