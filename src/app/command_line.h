#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "options/option_table.h"

// What the player's command line asks for.
struct PlayerArguments {
    bool help = false;
    bool version = false;
    // Started from the desktop's menu: ask for a story when none is found.
    bool choose = false;
    std::optional<std::string> story;
};

// Reads the arguments after the program's name. Every argument that begins
// with "-" is an option, Qt's own (-style, -platform, ...) among them, and
// only the player's own options are known; after "--" every argument is a
// story. Raises UsageError for an unknown option or more than one story.
PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments);

// The player's options, as the parser and the help know them.
std::vector<OptionSpec> PlayerOptionSpecs();

// Acts on the command line before anything else happens: prints the help or
// the version, or changes into the story's folder. Returns the exit status
// when the program ends here: 0 after the help or the version, 2 after a usage
// error or a story that cannot be opened. Returns nothing when the player goes
// on, in the story's folder when one was named, with what the command line
// asked for in arguments.
std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err, PlayerArguments& arguments);
std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err);
