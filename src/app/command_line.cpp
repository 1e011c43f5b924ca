#include "app/command_line.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "story/story_folder.h"

namespace {

constexpr const char* kProgramName = "quillmere";
constexpr const char* kDescription =
    "Plays the picture-and-text story in STORY, a folder holding game.ini or\n"
    "that game.ini itself; without STORY, the story in the working directory.\n"
    "The story's media lie in pictures/, music/ and video/ beside game.ini, and\n"
    "the save command writes save.ini there. Type help in the player for its\n"
    "commands.\n";
constexpr const char* kStatuses =
    "Exit status: 0 when the player ends, 2 for a wrong command line or a\n"
    "story that cannot be opened.\n";

using PlayerOption = Option<PlayerArguments>;

// Each option of the player, in the order the help shows them.
const std::array<PlayerOption, 3> kPlayerOptions = {{
    {{"--help", "", OptionValue::None, "", "show this help and exit", kEveryMode},
     [](PlayerArguments& arguments, const std::optional<std::string>&) { arguments.help = true; }},
    {{"--version", "", OptionValue::None, "", "show the version and exit", kEveryMode},
     [](PlayerArguments& arguments, const std::optional<std::string>&) {
         arguments.version = true;
     }},
    {{"--choose", "", OptionValue::None, "",
      "without STORY, and without game.ini in the working directory, ask for a\n"
      "story folder (the desktop's menu starts the player so)",
      kEveryMode},
     [](PlayerArguments& arguments, const std::optional<std::string>&) {
         arguments.choose = true;
     }},
}};

std::string Usage() {
    return "Usage: quillmere " + OptionsSynopsis(PlayerOptionSpecs()) + " [STORY]\n";
}

std::string Help() {
    return std::string("Usage: quillmere [STORY]\n") + kDescription + "\nOptions:\n" +
           OptionsHelp(PlayerOptionSpecs()) + "\n" + kStatuses;
}

constexpr int kUsageStatus = 2;

}  // namespace

std::vector<OptionSpec> PlayerOptionSpecs() {
    return SpecsOf(kPlayerOptions);
}

PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments) {
    PlayerArguments parsed;
    const std::vector<std::string> stories =
        ApplyCommandLine(kPlayerOptions, arguments, parsed, {.loneDashIsOperand = false});
    if (stories.size() > 1) {
        throw UsageError("more than one story: " + stories[0] + " and " + stories[1]);
    }
    if (!stories.empty()) {
        parsed.story = stories.front();
    }
    return parsed;
}

std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err) {
    PlayerArguments arguments;
    return ApplyPlayerCommandLine(argc, argv, out, err, arguments);
}

std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err, PlayerArguments& arguments) {
    try {
        arguments = ParsePlayerArguments(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                                  : std::vector<std::string>{});
    } catch (const UsageError& error) {
        err << kProgramName << ": " << error.what() << '\n' << Usage();
        return kUsageStatus;
    }
    if (arguments.help) {
        out << Help();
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
