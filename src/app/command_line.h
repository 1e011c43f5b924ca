#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "options/option_table.h"
#include "story/dialog.h"

// What the player's command line asks for.
struct PlayerArguments {
    bool help = false;
    bool version = false;
    // Start at this dialog instead of dialog 0.
    std::optional<std::int32_t> dialog;
    // Follow the story file as it is edited.
    bool watch = false;
    // Started from the desktop's menu: ask for a story when none is found.
    bool choose = false;
    std::optional<std::string> story;
};

// How the window starts, as the command line asks.
struct PlayerStart {
    // With --dialog the story is read before the window, to check N: the
    // window then starts on this table at that dialog.
    std::optional<DialogTable> dialogs;
    std::int32_t dialog = 0;
    bool watch = false;
    // The story file as the reader named it, for messages about it.
    std::string storyFile = "game.ini";
    // No story named and --choose given: a folder chooser may ask for one.
    bool chooseStory = false;
};

// An option's value it cannot take; told in one line, without the usage.
class OptionValueError : public UsageError {
  public:
    using UsageError::UsageError;
};

// Reads the arguments after the program's name. Every argument that begins
// with "-" is an option, Qt's own (-style, -platform, ...) among them, and
// only the player's own options are known; after "--" every argument is a
// story. Raises UsageError for an unknown option or more than one story, and
// OptionValueError for a --dialog that is not a decimal number from 0 up.
PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments);

// The player's options, as the parser and the help know them.
std::vector<OptionSpec> PlayerOptionSpecs();

// Acts on the command line before anything else happens: prints the help or
// the version, or changes into the story's folder, and with --dialog reads the
// story and checks that it has dialog N. Returns the exit status when the
// program ends here: 0 after the help or the version, 2 after a usage error, a
// story that cannot be opened or a dialog it does not have. Returns nothing
// when the player goes on, in the story's folder when one was named, with
// start (when given) filled in.
std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err, PlayerStart* start = nullptr);
