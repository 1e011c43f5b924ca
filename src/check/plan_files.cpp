/*
 * Turns a playthrough plan into files. For each planned script it writes the script text with
 * comments, plays it against the story with RunPlaythroughs, and writes the transcript beside it.
 * It throws at the first folder, file or script that fails, and files written before that point
 * stay. Each comment quotes the first words of a dialog's message on one line. PlanSummary gives
 * the plan's counts as one line.
 */
#include "check/plan_files.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "check/playthrough.h"
#include "check/tool_files.h"
#include "story/text_encoding.h"

namespace fs = std::filesystem;

namespace {

// Any words beyond this count are replaced by " ...".
constexpr std::size_t kFirstWords = 6;

// The first words of a dialog's message, as a comment may show them.
std::string FirstWords(const std::string& message) {
    // A comment is one line: control bytes become blanks.
    std::string text = WithInvalidUtf8Shown(message);
    // WithInvalidUtf8Shown runs first. The cast means bytes 0x80 and above, from UTF-8, stay as
    // they are; only control bytes and DEL become blanks.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    std::istringstream words(text);
    std::string word;
    std::string shown;
    std::size_t count = 0;
    // Example: "a b c d e f g" appends six words, and the seventh, met when count is 6, returns "a
    // b c d e f ...". Exactly six words return without the dots.
    while (words >> word) {
        if (count++ == kFirstWords) {
            return shown + " ...";
        }
        shown += (shown.empty() ? "" : " ") + word;
    }
    return shown;
}

std::string ScriptName(const PlannedScript& script) {
    // Example: "ending-12", or "no-ending"; the files add .txt and .transcript.
    return script.ending == PlannedScript::kNoEnding ? "no-ending"
                                                     : "ending-" + std::to_string(script.ending);
}

std::string ScriptText(const PlannedScript& script, const DialogTable& dialogs) {
    std::string text =
        "# Planned by quillmere-check --plan: from dialog 0 to " +
        (script.ending == PlannedScript::kNoEnding ? std::string("a dialog that reaches no ending")
                                                   : "ending " + std::to_string(script.ending)) +
        ".\n";
    for (const PlannedStep& step : script.steps) {
        // Each step gives a comment line and then its command. step.dialog indexes dialogs without
        // a check, so every step must name a dialog of the table.
        text += "# " + std::to_string(step.dialog) + ": " +
                FirstWords(dialogs[static_cast<std::size_t>(step.dialog)].message) + '\n' +
                step.command + '\n';
    }
    // The ending gets a comment but no command, showing where the script stops.
    if (script.ending != PlannedScript::kNoEnding) {
        text += "# " + std::to_string(script.ending) + " (the ending): " +
                FirstWords(dialogs[static_cast<std::size_t>(script.ending)].message) + '\n';
    }
    return text;
}

}  // namespace

void WritePlanFiles(const PlaythroughPlan& plan, const DialogTable& dialogs,
                    const std::string& storyFolder, const std::string& planFolder) {
    const fs::path folder = fs::absolute(planFolder);
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories reports no error when the folder already exists.
    if (error) {
        throw std::runtime_error(planFolder + ": " + error.message());
    }
    for (const PlannedScript& script : plan.scripts) {
        const fs::path scriptFile = folder / (ScriptName(script) + ".txt");
        WriteToolOutput(scriptFile.string(), ScriptText(script, dialogs));
        PlaythroughOptions options;
        options.scripts = {scriptFile.string()};
        std::ostringstream transcript;
        std::ostringstream problems;
        // Each script is played alone with fresh options. On a nonzero result the .txt is already
        // written, but its .transcript is not.
        if (RunPlaythroughs(fs::absolute(storyFolder).string(), options, transcript, problems) !=
            0) {
            // One line of the message: the playthroughs' report without its line end.
            std::string problem = problems.str();
            // Trailing line ends are dropped so the exception message stays one line.
            while (!problem.empty() && problem.back() == '\n') {
                problem.pop_back();
            }
            throw std::runtime_error(scriptFile.string() + ": " + problem);
        }
        WriteToolOutput((folder / (ScriptName(script) + ".transcript")).string(), transcript.str());
    }
}

std::string PlanSummary(const PlaythroughPlan& plan) {
    // Example: 1 gives "1 script", 3 gives "3 scripts" and 0 gives "0 commands".
    const auto counted = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    // endingsToReach is shown as the least number of scripts, and answersToFollow both as the
    // answers followed and as the least number of commands.
    return "plan: " + counted(plan.scripts.size(), "script") + ", " +
           counted(plan.Commands(), "command") + ", following " +
           counted(plan.answersToFollow, "answer") + "; at least " +
           counted(plan.endingsToReach, "script") + " (the endings to reach) and " +
           counted(plan.answersToFollow, "command") + " (the answers to follow)";
}
