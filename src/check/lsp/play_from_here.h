#pragma once

#include <QJsonArray>

#include <functional>
#include <string>
#include <vector>

#include "check/lsp/story_view.h"

// The command that starts the player at a dialog: its arguments are the
// story's URI and the dialog number.
inline constexpr const char* kPlayFromHere = "quillmere.playFromHere";

// Starts a program with its arguments (the program first) and does not wait
// for it; false when it could not be started.
using ProgramStarter = std::function<bool(const std::vector<std::string>& commandLine)>;

// textDocument/codeLens: "Play from here" on the header of each dialog the
// player reads.
QJsonArray PlayLenses(const StoryView& story);

// The "Play from here" command for the dialog whose header stands on a line
// (from 1); nothing when no dialog the player reads starts there.
std::optional<QJsonObject> PlayCommandAt(const StoryView& story, std::size_t line);

// quillmere --dialog N STORY_FOLDER, with the player beside this program.
std::vector<std::string> PlayerCommandLine(const std::string& folder, std::int32_t dialog);

// Starts the player detached, its standard input and output away from the
// protocol's pipes.
bool StartDetached(const std::vector<std::string>& commandLine);
