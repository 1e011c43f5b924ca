#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "story/dialog_number.h"
#include "story/story_folder.h"
#include "story/story_loader.h"

namespace {

constexpr const char* kProgramName = "quillmere";
constexpr const char* kUsage = "Usage: quillmere [--help] [--version] [--dialog N] [STORY]\n";
constexpr const char* kHelp =
    "Usage: quillmere [--dialog N] [STORY]\n"
    "Plays the picture-and-text story in STORY, a folder holding game.ini or\n"
    "that game.ini itself; without STORY, the story in the working directory.\n"
    "The story's media lie in pictures/, music/ and video/ beside game.ini, and\n"
    "the save command writes save.ini there. Type help in the player for its\n"
    "commands.\n"
    "\n"
    "Options:\n"
    "  --dialog N  start at dialog N, with the picture and music of the shortest\n"
    "              way there from dialog 0 (its videos are not played)\n"

    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";

std::int32_t DialogArgument(const std::string& text) {
    const std::optional<std::int32_t> number = ParseDialogNumber(text);
    if (!number) {
        throw OptionValueError("--dialog needs a dialog number from 0 up, not " + text);
    }
    return *number;
}

constexpr int kUsageStatus = 2;

}  // namespace

PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments) {
    PlayerArguments parsed;
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        const bool isOption = !optionsEnded && !argument.empty() && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
        } else if (isOption && argument == "--help") {
            parsed.help = true;
        } else if (isOption && argument == "--version") {
            parsed.version = true;
        } else if (isOption && argument == "--dialog") {
            if (k + 1 == arguments.size()) {
                throw OptionValueError("--dialog needs a dialog number");
            }
            parsed.dialog = DialogArgument(arguments[++k]);
        } else if (isOption && argument.starts_with("--dialog=")) {
            parsed.dialog = DialogArgument(argument.substr(std::string_view("--dialog=").size()));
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

namespace {

// With --dialog N the story must have dialog N, or the player ends before its
// window.
std::optional<int> ReadStoryFor(std::int32_t dialog, PlayerStart& start, std::ostream& err) {
    const std::string prefix =
        std::string(kProgramName) + ": dialog " + std::to_string(dialog) + " is not in the story: ";
    try {
        start.dialogs = LoadStory();
    } catch (const std::exception& error) {
        err << kProgramName << ": " << start.storyFile << ": " << error.what() << '\n';
        return kUsageStatus;
    }
    if (!start.dialogs) {
        err << prefix << kStoryNotFound << '\n';
        return kUsageStatus;
    }
    const std::size_t count = start.dialogs->size();
    if (static_cast<std::size_t>(dialog) >= count) {
        err << prefix
            << (count == 0 ? start.storyFile + " has no dialogs"
                           : start.storyFile + " has dialogs 0 to " + std::to_string(count - 1))
            << '\n';
        return kUsageStatus;
    }
    start.dialog = dialog;
    return std::nullopt;
}

}  // namespace

std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err, PlayerStart* start) {
    PlayerArguments arguments;
    try {
        arguments = ParsePlayerArguments(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                                  : std::vector<std::string>{});
    } catch (const UsageError& error) {
        err << kProgramName << ": " << error.what() << '\n' << kUsage;
        return kUsageStatus;
    } catch (const OptionValueError& error) {
        err << kProgramName << ": " << error.what() << '\n';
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
    PlayerStart ignored;
    PlayerStart& starting = start != nullptr ? *start : ignored;
    if (arguments.story) {
        try {
            const std::string folder = StoryFolderOf(*arguments.story);
            if (::chdir(folder.c_str()) != 0) {
                err << kProgramName << ": " << folder << ": " << std::strerror(errno) << '\n';
                return kUsageStatus;
            }
            starting.storyFile = folder + (folder.ends_with('/') ? "" : "/") + kStoryFileName;
        } catch (const std::runtime_error& error) {
            err << kProgramName << ": " << error.what() << '\n';
            return kUsageStatus;
        }
    }
    if (arguments.dialog) {
        return ReadStoryFor(*arguments.dialog, starting, err);
    }
    return std::nullopt;
}
