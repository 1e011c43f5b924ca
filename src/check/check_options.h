#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/edit/renumber_command.h"
#include "check/map_focus.h"
#include "check/playthrough.h"
#include "options/option_table.h"

enum class ReportFormat { Text, Json };

struct CheckCommandLine {
    ReportFormat format = ReportFormat::Text;
    bool werror = false;
    bool decode = false;
    bool help = false;
    bool version = false;
    // Speak the language server protocol on standard input and output.
    bool lsp = false;
    std::optional<std::string> mapFile;
    // Draw only the dialogs around this one.
    std::optional<MapFocus> mapAround;
    // Print the story in numbers instead of the findings.
    bool stats = false;
    // Reading speed for the reading times of --stats.
    int wordsPerMinute = 200;
    // Write the playthroughs that follow every answer into this folder.
    std::optional<std::string> planFolder;
    // The story folder or its game.ini; empty: the working directory.
    std::string story;
    PlaythroughOptions play;
    // --renumber, --in-place
    std::optional<RenumberOrder> renumber;
    bool inPlace = false;
    // --against: the earlier version of the story file.
    std::optional<std::string> againstFile;
};

// Reads the arguments after the program name. Raises UsageError with a
// one-line message for an unknown option, a missing value, options that do
// not go together (--play with the options that check a story), a map file
// that is neither .svg nor .dot, or more than one story.
CheckCommandLine ParseCheckCommandLine(const std::vector<std::string>& arguments);

// The options of quillmere-check, as the parser and the help know them.
std::vector<OptionSpec> CheckOptionSpecs();

// The usage text for --help and for errors.
std::string CheckUsage();
