/*
 * Turns the player's arguments into either a start for the window or an exit status. A table of
 * five options pairs each help entry with a lambda that sets one PlayerArguments field.
 * ApplyCommandLine runs that table over the arguments and returns the operands, of which at most
 * one may be a story. ApplyPlayerCommandLine then answers --help or --version, changes into the
 * story's folder, and with --dialog reads the story through ReadStoryFor so the number is checked
 * before any window exists. Results go into the caller's PlayerStart, or into a local one that is
 * dropped when none is given.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "story/dialog_number.h"
#include "story/story_folder.h"
#include "story/story_loader.h"

namespace {

constexpr const char* kProgramName = "quillmere";
constexpr const char* kDescription =
    "Plays the picture-and-text story in STORY, a folder holding game.ini or\n"
    "that game.ini itself; without STORY, the story in the working directory.\n"
    "The story's media lie in pictures/, music/ and video/ beside game.ini, and\n"
    "the save command writes save.ini there. Type help in the player for its\n"
    "commands.\n";
constexpr const char* kStatuses =
    "Exit status: 0 when the player ends, 2 for a wrong command line, a\n"
    "story that cannot be opened or a dialog it does not have.\n";

using PlayerOption = Option<PlayerArguments>;

// Each option of the player, in the order the help shows them.
const std::array<PlayerOption, 5> kPlayerOptions = {{
    {{"--dialog", "", OptionValue::Required, "N",
      "start at dialog N, with the picture and music of the\n"
      "shortest way there from dialog 0 (its videos are not played)",
      kDefaultMode},
     [](PlayerArguments& arguments, const std::optional<std::string>& value) {
         // The lambda reads *value without a check, so it relies on the option being marked
         // Required. An empty result becomes OptionValueError, which the caller prints without the
         // usage.
         const std::optional<std::int32_t> number = ParseDialogNumber(*value);
         if (!number) {
             throw OptionValueError("--dialog needs a dialog number from 0 up, not " + *value);
         }
         arguments.dialog = *number;
     }},
    {{"--watch", "", OptionValue::None, "",
      "author mode: reload game.ini whenever it is saved, keep the\n"
      "reader's place, print the checker's findings on stderr",
      kDefaultMode},
     [](PlayerArguments& arguments, const std::optional<std::string>&) { arguments.watch = true; }},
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

// The synopsis comes from the same specs the parser uses, so the usage line and the accepted
// options cannot drift apart.
std::string Usage() {
    return "Usage: quillmere " + OptionsSynopsis(PlayerOptionSpecs()) + " [STORY]\n";
}

// The help starts with a short usage without the synopsis, because the options are listed in full
// further down.
std::string Help() {
    return std::string("Usage: quillmere [STORY]\n") + kDescription + "\nOptions:\n" +
           OptionsHelp(PlayerOptionSpecs()) + "\n" + kStatuses;
}

// Every failure before the window uses this one status: a bad command line, an unopenable story,
// or a missing dialog.
constexpr int kUsageStatus = 2;

// With --dialog N the story must have dialog N, or the player ends before its
// window.
std::optional<int> ReadStoryFor(std::int32_t dialog, PlayerStart& start, std::ostream& err) {
    // The prefix is used for a missing story and for a dialog out of range. A load exception
    // instead names the story file.
    const std::string prefix =
        std::string(kProgramName) + ": dialog " + std::to_string(dialog) + " is not in the story: ";
    try {
        // LoadStory takes no path. It is reached only after ApplyPlayerCommandLine has changed
        // into the named story's folder, if a story was named.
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
    // The dialog is never negative, because ParseDialogNumber accepts numbers from 0 up. With 3
    // dialogs and N = 5 the message ends "game.ini has dialogs 0 to 2"; with 0 dialogs it ends
    // "game.ini has no dialogs".
    if (static_cast<std::size_t>(dialog) >= count) {
        err << prefix
            << (count == 0 ? start.storyFile + " has no dialogs"
                           : start.storyFile + " has dialogs 0 to " + std::to_string(count - 1))
            << '\n';
        return kUsageStatus;
    }
    // start.dialog is set only once the number is known to be inside the table that start.dialogs
    // now holds.
    start.dialog = dialog;
    return std::nullopt;
}

}  // namespace

std::vector<OptionSpec> PlayerOptionSpecs() {
    return SpecsOf(kPlayerOptions);
}

PlayerArguments ParsePlayerArguments(const std::vector<std::string>& arguments) {
    PlayerArguments parsed;
    // With loneDashIsOperand false, a lone "-" is not taken as a story.
    const std::vector<std::string> stories =
        ApplyCommandLine(kPlayerOptions, arguments, parsed, {.loneDashIsOperand = false});
    // Only the first two operands are named: "a b c" gives "more than one story: a and b".
    if (stories.size() > 1) {
        throw UsageError("more than one story: " + stories[0] + " and " + stories[1]);
    }
    if (!stories.empty()) {
        parsed.story = stories.front();
    }
    return parsed;
}

std::optional<int> ApplyPlayerCommandLine(int argc, char** argv, std::ostream& out,
                                          std::ostream& err, PlayerStart* start) {
    PlayerArguments arguments;
    try {
        // When argc is 0 or 1, the list is built empty rather than from argv + 1, which would lie
        // past argv + argc when argc is 0.
        arguments = ParsePlayerArguments(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                                  : std::vector<std::string>{});
    } catch (const OptionValueError& error) {
        err << kProgramName << ": " << error.what() << '\n';
        return kUsageStatus;
    } catch (const UsageError& error) {
        err << kProgramName << ": " << error.what() << '\n' << Usage();
        return kUsageStatus;
    }
    // Help wins over everything else: "--version --help" prints the help and returns 0.
    if (arguments.help) {
        out << Help();
        return 0;
    }
    if (arguments.version) {
        out << kProgramName << ' ' << QUILLMERE_VERSION << '\n';
        return 0;
    }
    // The local PlayerStart lets the rest write through one reference when the caller passes no
    // start.
    PlayerStart ignored;
    PlayerStart& starting = start != nullptr ? *start : ignored;
    starting.watch = arguments.watch;
    if (arguments.story) {
        try {
            const std::string folder = StoryFolderOf(*arguments.story);
            // After chdir, relative names such as the media folders and save.ini resolve inside
            // the story's folder. A failure is reported with strerror and ends with status 2.
            if (::chdir(folder.c_str()) != 0) {
                err << kProgramName << ": " << folder << ": " << std::strerror(errno) << '\n';
                return kUsageStatus;
            }
            // The '/' is added only when missing: "tales" and "tales/" both give "tales/game.ini".
            starting.storyFile = folder + (folder.ends_with('/') ? "" : "/") + kStoryFileName;
        } catch (const std::runtime_error& error) {
            err << kProgramName << ": " << error.what() << '\n';
            return kUsageStatus;
        }
    }
    if (arguments.dialog) {
        // This returns before chooseStory is set, so --choose has no effect together with
        // --dialog.
        return ReadStoryFor(*arguments.dialog, starting, err);
    }
    // The chooser is asked for only when no story was named on the command line.
    starting.chooseStory = arguments.choose && !arguments.story;
    return std::nullopt;
}
