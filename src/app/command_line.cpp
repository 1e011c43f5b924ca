#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "story/story_folder.h"

namespace {

constexpr const char* kProgramName = "quillmere";
constexpr const char* kUsage = "Usage: quillmere [--help] [--version] [STORY]\n";
constexpr const char* kHelp =
    "Usage: quillmere [STORY]\n"
    "Plays the picture-and-text story in STORY, a folder holding game.ini or\n"
    "that game.ini itself; without STORY, the story in the working directory.\n"
    "The story's media lie in pictures/, music/ and video/ beside game.ini, and\n"
    "the save command writes save.ini there. Type help in the player for its\n"
    "commands.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr int kUsageStatus = 2;

}  // namespace

PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments) {
    PlayerArguments parsed;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        const bool isOption = !optionsEnded && !argument.empty() && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
        } else if (isOption && argument == "--help") {
            parsed.help = true;
        } else if (isOption && argument == "--version") {
            parsed.version = true;
        } else if (isOption) {
            throw UsageError("unknown option " + argument);
        } else if (parsed.story) {
            throw UsageError("more than one story: " + *parsed.story + " and " + argument);
        } else {
            parsed.story = argument;
        }
    }
    return parsed;
}

std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err) {
    PlayerArguments arguments;
    try {
        arguments = ParsePlayerArguments(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                                  : std::vector<std::string>{});
    } catch (const UsageError& error) {
        err << kProgramName << ": " << error.what() << '\n' << kUsage;
        return kUsageStatus;
    }
    if (arguments.help) {
        out << kHelp;
        return 0;
    }
    if (arguments.version) {
        out << kProgramName << ' ' << QUILLMERE_VERSION << '\n';
        return 0;
    }
    if (!arguments.story) {
        return std::nullopt;
    }
    try {
        const std::string folder = StoryFolderOf(*arguments.story);
        if (::chdir(folder.c_str()) != 0) {
            err << kProgramName << ": " << folder << ": " << std::strerror(errno) << '\n';
            return kUsageStatus;
        }
    } catch (const std::runtime_error& error) {
        err << kProgramName << ": " << error.what() << '\n';
        return kUsageStatus;
    }
    return std::nullopt;
}
