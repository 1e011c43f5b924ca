#include "check/check_options.h"

#include <array>

#include "story/dialog_number.h"

namespace {

constexpr OptionModes kCheckMode = kDefaultMode;
constexpr OptionModes kPlayMode = 2U;

using CheckOption = Option<CheckCommandLine>;

// Each option of quillmere-check, in the order the help shows them.
const std::array<CheckOption, 11> kCheckOptions = {{
    {{"--format", "", OptionValue::Required, "text|json",
      "findings as FILE:LINE: SEVERITY: MESSAGE [ID] lines\n(the default) or as a JSON array",
      kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         if (*value == "text") {
             line.format = ReportFormat::Text;
         } else if (*value == "json") {
             line.format = ReportFormat::Json;
         } else {
             throw UsageError("--format is text or json, not " + *value);
         }
     }},
    {{"--werror", "", OptionValue::None, "", "warnings count as errors", kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.werror = true; }},
    {{"--decode", "", OptionValue::None, "", "decode every picture fully, not only its header",
      kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.decode = true; }},
    {{"--map", "", OptionValue::Required, "FILE", "also write the story map, FILE.svg or FILE.dot",
      kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         if (!value->ends_with(".svg") && !value->ends_with(".dot")) {
             throw UsageError("--map writes a .svg or a .dot file, not " + *value);
         }
         line.mapFile = *value;
     }},
    {{"--play", "", OptionValue::Required, "SCRIPT",
      "type the script's lines into the player and print the\n"
      "transcript (repeatable; - reads standard input)",
      kPlayMode, kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         line.play.scripts.push_back(*value);
     }},
    {{"--expect", "", OptionValue::Required, "FILE", "compare the transcript with FILE", kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         line.play.expectFile = *value;
     }},
    {{"--save", "", OptionValue::Required, "FILE",
      "start the playthroughs from a copy of this save file", kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         line.play.saveFile = *value;
     }},
    {{"--dialog", "", OptionValue::Required, "N",
      "start each script at dialog N, with the picture and\n"
      "music of the shortest way there from dialog 0",
      kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         const std::optional<std::int32_t> number = ParseDialogNumber(*value);
         if (!number) {
             throw UsageError("--dialog needs a dialog number from 0 up, not " + *value);
         }
         line.play.startDialog = *number;
     }},
    {{"--coverage", "", OptionValue::Optional, "FILE",
      "print which dialogs and answers the scripts visited", kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         line.play.coverage = true;
         if (value) {
             line.play.coverageFile = *value;
         }
     }},
    {{"--help", "-h", OptionValue::None, "", "show this help and exit", kEveryMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.help = true; }},
    {{"--version", "", OptionValue::None, "", "show the version and exit", kEveryMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.version = true; }},
}};

}  // namespace

std::vector<OptionSpec> CheckOptionSpecs() {
    return SpecsOf(kCheckOptions);
}

CheckCommandLine ParseCheckCommandLine(const std::vector<std::string>& arguments) {
    CheckCommandLine line;
    const std::vector<std::string> stories = ApplyCommandLine(kCheckOptions, arguments, line);
    if (stories.size() > 1) {
        throw UsageError("more than one story: " + stories[1]);
    }
    if (!stories.empty()) {
        line.story = stories.front();
    }
    return line;
}

std::string CheckUsage() {
    return "usage: quillmere-check [OPTIONS] [STORY]\n"
           "Checks a story folder (or its game.ini; default: the working directory)\n"
           "for the mistakes the player would meet, with the lines they stand on.\n"
           "With --play, plays scripts through the player instead; the options\n"
           "that check a story do not go with it.\n"
           "\n" +
           OptionsHelp(CheckOptionSpecs()) +
           "\n"
           "Exit status: 0 no errors, 1 errors (or a differing transcript),\n"
           "2 the story cannot be read or the command line is wrong.\n";
}
