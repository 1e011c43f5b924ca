#pragma once

#include <iosfwd>

#include "check/story_stats.h"

// The numbers as lines of text: counts first, then each ending's chains with
// their reading times at wordsPerMinute, then the words of each dialog.
void WriteTextStats(const StoryStats& stats, int wordsPerMinute, std::ostream& out);

// The same fields as one JSON object.
void WriteJsonStats(const StoryStats& stats, int wordsPerMinute, std::ostream& out);
