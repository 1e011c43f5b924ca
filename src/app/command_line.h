#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the player's command line asks for: quillmere [--help] [--version] [STORY].
struct PlayerArguments {
    bool help = false;
    bool version = false;
    std::optional<std::string> story;
};

// A command line with an unknown option or more than one story.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program's name. Every argument that begins
// with "-" is an option, Qt's own (-style, -platform, ...) among them, and
// only --help and --version are known; after "--" every argument is a story.
// Raises UsageError.
PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments);

// Acts on the command line before anything else happens: prints the help or
// the version, or changes into the story's folder. Returns the exit status
// when the program ends here: 0 after the help or the version, 2 after a usage
// error or a story that cannot be opened. Returns nothing when the player goes
// on, in the story's folder when one was named.
std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err);
