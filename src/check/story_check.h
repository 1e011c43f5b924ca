#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/finding.h"
#include "check/media_check.h"
#include "check/story_graph.h"
#include "story/dialog.h"

class IniLineObserver;
class StoryLines;

struct CheckOptions {
    // Decode every picture fully instead of reading its header.
    bool decode = false;
};

// Findings by their place in a check's list: findings[begin] to
// findings[end - 1].
struct FindingRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool Empty() const { return begin == end; }
};

struct StoryCheck {
    // The dialog table exactly as the player loads it.
    DialogTable dialogs;
    StoryGraph graph;
    // Sorted by line.
    Findings findings;
    // Per dialog: whether an error stands in its section.
    std::vector<bool> hasError;
    // Per dialog: the findings that stand in its section, which follow each
    // other in line order.
    std::vector<FindingRange> dialogFindings;
    MediaCounts media;
    // Where each dialog's section and keys stand, as the reader read them.
    std::shared_ptr<StoryLines> lines;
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

// A story file after an edit that stayed inside one read dialog's section,
// below its header.
struct EditedSection {
    std::int32_t dialog = 0;
    std::size_t header = 0;  // the header's line
    // The last line before the next header, or the file's last line, after
    // the edit.
    std::size_t lastLine = 0;
    // The lines the edit added; negative for lines it took away.
    std::ptrdiff_t linesAdded = 0;
    // The section's new text, from the start of its header's line to the end
    // of lastLine.
    std::string text;
};

// Brings a check up to date with such an edit by reading only that section
// again: the findings equal those of CheckStoryText on the whole new text,
// the dialog table and the graph too; only the media counts stay those of
// the last whole check. The observer, when given, sees the section's lines.
// Returns false, changing nothing in the check, when the edit did more than
// that (a line now reads as a header, the section no longer holds an entry)
// or moved lines that a message names: then only a whole check tells.
bool RecheckDialogSection(StoryCheck& check, const std::string& storyFolder,
                          const EditedSection& section, const CheckOptions& options,
                          IniLineObserver* observer = nullptr);

// A story file after an edit that stayed among lines no dialog is read from:
// the lines above the first header, or those below the header of a section
// whose name is no dialog's.
struct EditedUnreadLines {
    // The header the lines stand under; 0 for the lines above the first one.
    std::size_t header = 0;
    // The last line before the next header, after the edit.
    std::size_t lastLine = 0;
    // The lines the edit added; negative for lines it took away.
    std::ptrdiff_t linesAdded = 0;
    // The new text from the start of the header's line (of the file, above
    // the first header) to the end of lastLine.
    std::string text;
};

// Brings a check up to date with such an edit by reading only those lines
// again: the findings equal those of CheckStoryText on the whole new text;
// the dialog table, the graph and the media counts stay as they are. The
// observer, when given, sees the lines read again. Returns false, changing
// nothing in the check, when the edit did more than that (a line now reads as
// a header, a dialog's section would be read) or moved lines that a message
// names.
bool RecheckUnreadLines(StoryCheck& check, const std::string& storyFolder,
                        const EditedUnreadLines& edited, IniLineObserver* observer = nullptr);
