#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Scripted playthroughs of a story: each script's lines are typed into the
// player's real command interpreter and presenter, against a text screen and
// recording devices; the transcript goes to `out`.
struct PlaythroughOptions {
    // Script files, each run from a fresh start; "-" reads standard input.
    std::vector<std::string> scripts;
    // Compare the transcript with this file; a difference is printed as a
    // unified diff and gives exit status 1.
    std::optional<std::string> expectFile;
    // Start from a copy of this save file.
    std::optional<std::string> saveFile;
    // Start each script at this dialog, as the player's --dialog does.
    std::int32_t startDialog = 0;
    // Print coverage after the transcript: to `err`, or to coverageFile when
    // set. With no scripts, each answer's shortest way from dialog 0 follows.
    bool coverage = false;
    std::optional<std::string> coverageFile;
};

// Plays the scripts against the story in storyFolder (which holds game.ini).
// Returns the exit status: 0, 1 (transcript differs from the expected one) or
// 2 (the story or a script cannot be read, or the story has no startDialog).
int RunPlaythroughs(const std::string& storyFolder, const PlaythroughOptions& options,
                    std::ostream& out, std::ostream& err);
