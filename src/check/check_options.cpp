/*
 * Defines the command line of quillmere-check as a table. Each option pairs its spec (names, value
 * kind, help text and mode bits) with a lambda that writes into CheckCommandLine.
 * ParseCheckCommandLine runs the shared ApplyCommandLine over that table, then checks rules that
 * span several options and the positional stories. CheckUsage builds its help from the same specs.
 */
#include "check/check_options.h"

#include <array>

#include "story/dialog_number.h"

namespace {

// Each mode is a separate bit, so an option can belong to several modes by or-ing them, as
// --format does with check, stats and against. Checking shares its bit with kDefaultMode.
constexpr OptionModes kCheckMode = kDefaultMode;
constexpr OptionModes kPlayMode = 2U;
constexpr OptionModes kStatsMode = 4U;
constexpr OptionModes kLspMode = 8U;
constexpr OptionModes kPlanMode = 16U;
constexpr OptionModes kRenumberMode = 32U;
constexpr OptionModes kAgainstMode = 64U;

using CheckOption = Option<CheckCommandLine>;

// A non-digit, or a number already above 100000 before the next digit, resets number to 0 so the
// range test throws; the early stop keeps int from overflowing. Examples: "007" gives 7; "12a",
// "-5" and "" give 0 and the error; "100001" builds 100001 and fails the upper bound.
int PositiveNumber(const std::string& option, const std::string& value) {
    int number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || number > 100000) {
            number = 0;
            break;
        }
        number = number * 10 + (c - '0');
    }
    if (number <= 0 || number > 100000) {
        throw UsageError(option + " takes a number from 1 to 100000, not " + value);
    }
    return number;
}

// Each option of quillmere-check, in the order the help shows them.
const std::array<CheckOption, 19> kCheckOptions = {{
    {{"--format", "", OptionValue::Required, "text|json",
      "findings as FILE:LINE: SEVERITY: MESSAGE [ID] lines\n(the default) or as a JSON array",
      kCheckMode | kStatsMode | kAgainstMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // Precondition: value is set, as the option is Required. Only these exact lowercase words
         // are accepted, so "JSON" is a usage error.
         if (*value == "text") {
             line.format = ReportFormat::Text;
         } else if (*value == "json") {
             line.format = ReportFormat::Json;
         } else {
             throw UsageError("--format is text or json, not " + *value);
         }
     }},
    {{"--werror", "", OptionValue::None, "", "warnings count as errors", kCheckMode | kAgainstMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.werror = true; }},
    {{"--decode", "", OptionValue::None, "", "decode every picture fully, not only its header",
      kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.decode = true; }},
    {{"--map", "", OptionValue::Required, "FILE",
      "also write the story map: FILE.svg, FILE.dot, or FILE.html\n(one page with search, zoom and "
      "lists)",
      kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // Only the suffix is checked here, and it decides the map's format: "story.html" passes
         // and "story.htm" is refused.
         if (!value->ends_with(".svg") && !value->ends_with(".dot") && !value->ends_with(".html")) {
             throw UsageError("--map writes a .svg, .dot or .html file, not " + *value);
         }
         line.mapFile = *value;
     }},
    {{"--map-around", "", OptionValue::Required, "N[:DEPTH]",
      "draw only the dialogs within DEPTH answers (2) of\n"
      "dialog N, both ways",
      kCheckMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // The value splits at the first colon: "12:3" gives dialog 12 at depth 3. "12" has no
         // colon, so substr takes it whole and the depth stays 2. "12:" hands PositiveNumber an
         // empty string, which is refused.
         const std::size_t colon = value->find(':');
         const std::optional<std::int32_t> number = ParseDialogNumber(value->substr(0, colon));
         if (!number) {
             throw UsageError("--map-around needs a dialog number, not " + *value);
         }
         line.mapAround = MapFocus{*number, 2};
         if (colon != std::string::npos) {
             line.mapAround->depth =
                 static_cast<std::size_t>(PositiveNumber("--map-around", value->substr(colon + 1)));
         }
     }},
    {{"--stats", "", OptionValue::None, "",
      "print the story in numbers instead of the findings:\n"
      "dialogs, answers, endings, loops, words, the chains to\n"
      "each ending with their reading times, and the media",
      kStatsMode, kStatsMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.stats = true; }},
    {{"--wpm", "", OptionValue::Required, "N", "reading speed for --stats, in words a minute (200)",
      kStatsMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // Through PositiveNumber, a speed of 0, or above 100000, is a usage error.
         line.wordsPerMinute = PositiveNumber("--wpm", *value);
     }},
    {{"--play", "", OptionValue::Required, "SCRIPT",
      "type the script's lines into the player and print the\n"
      "transcript (repeatable; - reads standard input)",
      kPlayMode, kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // Each --play appends a script, so repeated options play them all in order; "-" is stored
         // as given.
         line.play.scripts.push_back(*value);
     }},
    {{"--expect", "", OptionValue::Required, "FILE", "compare the transcript with FILE", kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // Unlike --play, a later --expect replaces an earlier one, as do --save and --dialog.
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
         // ParseDialogNumber decides what counts as a dialog number; its failure becomes a usage
         // error that quotes the raw value.
         const std::optional<std::int32_t> number = ParseDialogNumber(*value);
         if (!number) {
             throw UsageError("--dialog needs a dialog number from 0 up, not " + *value);
         }
         line.play.startDialog = *number;
     }},
    {{"--coverage", "", OptionValue::Optional, "FILE",
      "print which dialogs and answers the scripts visited;\n"
      "without --play, each answer's shortest way from dialog 0",
      kPlayMode, kPlayMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // With an Optional value, a bare --coverage only sets the flag, and a value also records
         // the file.
         line.play.coverage = true;
         if (value) {
             line.play.coverageFile = *value;
         }
     }},
    {{"--plan", "", OptionValue::Required, "DIR",
      "write into DIR the scripts that together follow every\n"
      "answer, one for each ending, each with its transcript",
      kPlanMode, kPlanMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         line.planFolder = *value;
     }},
    {{"--lsp", "", OptionValue::None, "",
      "run as a language server for editors, speaking the\n"
      "Language Server Protocol on standard input and output",
      kLspMode, kLspMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.lsp = true; }},
    {{"--renumber", "", OptionValue::Optional, "reading",
      "number the dialogs 0, 1, 2, ... in file order (with\n"
      "=reading: in the order answers reach them, sections\n"
      "moved to match) and print the story; refuses, writing\n"
      "nothing, when that would change the story",
      kRenumberMode, kRenumberMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // No value and "file" both mean file order, so --renumber and --renumber=file are the
         // same.
         if (!value || *value == "file") {
             line.renumber = RenumberOrder::File;
         } else if (*value == "reading") {
             line.renumber = RenumberOrder::Reading;
         } else {
             throw UsageError("--renumber numbers in file order or --renumber=reading, not " +
                              *value);
         }
     }},
    {{"--in-place", "", OptionValue::None, "",
      "with --renumber: replace game.ini, and the story's own\nsave.ini, instead of printing",
      kRenumberMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.inPlace = true; }},
    {{"--against", "", OptionValue::Required, "OLD",
      "report what changed in the story's links since OLD, an\n"
      "earlier version of its game.ini (dialogs matched by\n"
      "their text, not their number)",
      kAgainstMode, kAgainstMode},
     [](CheckCommandLine& line, const std::optional<std::string>& value) {
         // Only the path is stored; nothing is read while parsing.
         line.againstFile = *value;
     }},
    {{"--help", "-h", OptionValue::None, "", "show this help and exit", kEveryMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.help = true; }},
    {{"--version", "", OptionValue::None, "", "show the version and exit", kEveryMode},
     [](CheckCommandLine& line, const std::optional<std::string>&) { line.version = true; }},
}};

}  // namespace

// The help specs come from the same table the parser walks, so both share one list of options.
std::vector<OptionSpec> CheckOptionSpecs() {
    return SpecsOf(kCheckOptions);
}

CheckCommandLine ParseCheckCommandLine(const std::vector<std::string>& arguments) {
    CheckCommandLine line;
    // ApplyCommandLine fills line from the options and returns the remaining arguments, which are
    // taken as stories.
    const std::vector<std::string> stories = ApplyCommandLine(kCheckOptions, arguments, line);
    if (line.lsp && !stories.empty()) {
        throw UsageError("--lsp takes no story: the editor opens the stories");
    }
    // The error names the first story past the limit: with "a b c" it names b.
    if (stories.size() > 1) {
        throw UsageError("more than one story: " + stories[1]);
    }
    if (!stories.empty()) {
        line.story = stories.front();
    }
    // Rules that involve several options run only after every option is applied, so their order on
    // the command line does not matter: --map-around before --map is accepted.
    if (line.mapAround && !line.mapFile) {
        throw UsageError("--map-around goes with --map");
    }
    return line;
}

// Builds the help text by placing the option list and the list of options that go together, both
// made from CheckOptionSpecs, between fixed paragraphs.
std::string CheckUsage() {
    return "usage: quillmere-check [OPTIONS] [STORY]\n"
           "Checks a story folder (or its game.ini; default: the working directory)\n"
           "for the mistakes the player would meet, with the lines they stand on.\n"
           "With --play, plays scripts through the player instead; with --lsp, serves\n"
           "the stories an editor opens; with --renumber, renumbers the story's\n"
           "dialogs; with --against, compares it with an earlier version.\n"
           "\n" +
           OptionsHelp(CheckOptionSpecs()) +
           "\n"
           "Options that go together (--help and --version go with any):\n" +
           OptionsGoingTogether(CheckOptionSpecs(), "checking a story") +
           "\n"
           "Exit status:\n"
           "  0  no errors, the transcript as expected\n"
           "  1  errors (warnings too, under --werror), a transcript that differs\n"
           "     from --expect, a renumbering refused, or (with --lsp) an editor\n"
           "     that left without asking the server to shut down\n"
           "  2  the story or a file named on the command line cannot be read, or\n"
           "     the command line is wrong\n"
           "  3  the map cannot be written (the findings were printed)\n";
}
