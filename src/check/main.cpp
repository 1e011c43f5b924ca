// quillmere-check: the mistakes of a story, with the lines they stand on, its
// map, and scripted playthroughs.

#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>

#include <unistd.h>

#include "check/check_options.h"
#include "check/edit/renumber_command.h"
#include "check/edit/story_changes.h"
#include "check/lsp/stdio_server.h"
#include "check/plan_files.h"
#include "check/play/playthrough_plan.h"
#include "check/playthrough.h"
#include "check/report.h"
#include "check/stats_report.h"
#include "check/story_check.h"
#include "check/story_map.h"
#include "check/terminal_text.h"
#include "story/story_folder.h"
#include "story/story_loader.h"

namespace {

// Exit codes for a bad command line or other failure (2) and for a map that could not be written
// (3); Check and Against return 0 or 1 themselves.
constexpr int kUsageError = 2;
constexpr int kMapNotWritten = 3;

// game.ini as the user named it: the argument when it names the file, else
// the folder's game.ini.
std::string StoryFileAsNamed(const std::string& argument) {
    // An empty or "." argument stands for the current folder, so the report shows just the story
    // file's name.
    if (argument.empty() || argument == ".") {
        return kStoryFileName;
    }
    // An argument that already ends in the story file's name is shown as given; otherwise that
    // name is appended with exactly one slash, so "tales" and "tales/" give the same path.
    if (std::filesystem::path(argument).filename() == kStoryFileName) {
        return argument;
    }
    return argument.back() == '/' ? argument + kStoryFileName : argument + "/" + kStoryFileName;
}

std::string Absolute(const std::string& path) {
    // "-" is kept as it stands; every other path is made absolute against the current directory.
    return path == "-" ? path : std::filesystem::absolute(path).string();
}

// Hands RunPlaythroughs only absolute paths: every script, the expect, save and coverage files
// that are set, and the folder.
int Play(const std::string& folder, PlaythroughOptions options) {
    for (std::string& script : options.scripts) {
        script = Absolute(script);
    }
    if (options.expectFile) {
        options.expectFile = Absolute(*options.expectFile);
    }
    if (options.saveFile) {
        options.saveFile = Absolute(*options.saveFile);
    }
    if (options.coverageFile) {
        options.coverageFile = Absolute(*options.coverageFile);
    }
    return RunPlaythroughs(Absolute(folder), options, std::cout, std::cerr);
}

int Stats(const CheckCommandLine& line, const std::string& folder) {
    const StoryCheck check = CheckStory(folder, CheckOptions{line.decode});
    StoryStats stats = ComputeStoryStats(check.dialogs, check.graph);
    // ComputeStoryStats is given only the dialogs and graph, so the media counts are copied in
    // from the check.
    stats.media = check.media;
    if (line.format == ReportFormat::Json) {
        WriteJsonStats(stats, line.wordsPerMinute, std::cout);
    } else {
        WriteTextStats(stats, line.wordsPerMinute, std::cout);
    }
    return 0;
}

int Plan(const CheckCommandLine& line, const std::string& folder) {
    const StoryCheck check = CheckStory(folder, CheckOptions{});
    const PlaythroughPlan plan = PlanPlaythroughs(check.dialogs, check.graph);
    // main calls Plan only when planFolder is set, so the dereference always has a value.
    WritePlanFiles(plan, check.dialogs, folder, *line.planFolder);
    std::cerr << PlanSummary(plan) << '\n';
    return 0;
}

int Check(const CheckCommandLine& line, const std::string& folder) {
    const StoryCheck check = CheckStory(folder, CheckOptions{line.decode});
    // Findings name the story file as the user wrote it, not the resolved folder.
    const std::string file = StoryFileAsNamed(line.story);
    if (line.format == ReportFormat::Json) {
        WriteJsonReport(check.findings, file, std::cout);
    } else {
        WriteTextReport(check.findings, file, std::cout);
    }
    // The report is flushed before the summary goes to standard error, so the two come out in
    // order when both streams share a terminal.
    std::cout.flush();
    const FindingCounts counts = CountFindings(check.findings);
    std::cerr << SummaryLine(counts) << '\n';
    if (line.mapFile) {
        WriteStoryMap(check, *line.mapFile, line.mapAround);
    }
    // Exits 1 on any error, or on any warning when werror is set, else 0. E.g. no errors and 2
    // warnings give 0 without werror and 1 with it.
    return counts.errors > 0 || (line.werror && counts.warnings > 0) ? 1 : 0;
}

int Against(const CheckCommandLine& line, const std::string& folder) {
    // Compares the file named by againstFile with the folder's story file; the summary joins the
    // changes and the finding counts.
    const StoryChanges changes = CompareStories(*line.againstFile, folder + "/" + kStoryFileName);
    const std::string file = StoryFileAsNamed(line.story);
    if (line.format == ReportFormat::Json) {
        WriteJsonReport(changes.findings, file, std::cout);
    } else {
        WriteTextReport(changes.findings, file, std::cout);
    }
    std::cout.flush();
    const FindingCounts counts = CountFindings(changes.findings);
    std::cerr << StoryChangesSummary(changes) << "; " << SummaryLine(counts) << '\n';
    return counts.errors > 0 || (line.werror && counts.warnings > 0) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CheckCommandLine line;
    try {
        // argv[0], the program name, is left out.
        line = ParseCheckCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::cerr << "quillmere-check: " << TerminalText(error.what()) << "\n\n" << CheckUsage();
        return kUsageError;
    }
    // Help and version are answered before the Qt application object is made and before any story
    // is read.
    if (line.help) {
        std::cout << CheckUsage();
        return 0;
    }
    if (line.version) {
        std::cout << "quillmere-check " << QUILLMERE_VERSION << '\n';
        return 0;
    }
    // Qt finds its image plugins through the application object.
    QCoreApplication application(argc, argv);
    if (line.lsp) {
        // The language server talks over standard input and output, and needs no story folder from
        // the command line.
        return RunLanguageServer(STDIN_FILENO, STDOUT_FILENO, std::cerr);
    }
    std::string folder;
    try {
        // With no story argument, the current folder is used; otherwise StoryFolderOf resolves it
        // from the argument.
        folder = line.story.empty() ? std::string(".") : StoryFolderOf(line.story);
        // The first mode that applies wins: plan, playthroughs, renumber, comparison, stats, and a
        // plain check when none is asked.
        if (line.planFolder) {
            return Plan(line, folder);
        }
        // Playthroughs run when scripts are given or coverage is asked for, even without scripts.
        if (!line.play.scripts.empty() || line.play.coverage) {
            return Play(folder, line.play);
        }
        if (line.renumber) {
            return RunRenumber(folder, StoryFileAsNamed(line.story), {*line.renumber, line.inPlace},
                               std::cout, std::cerr);
        }
        if (line.againstFile) {
            return Against(line, folder);
        }
        if (line.stats) {
            return Stats(line, folder);
        }
        return Check(line, folder);
    } catch (const MapNotWritten& error) {
        std::cerr << "quillmere-check: " << TerminalText(error.what()) << '\n';
        return kMapNotWritten;
    } catch (const std::exception& error) {
        std::cerr << "quillmere-check: " << TerminalText(error.what()) << '\n';
        return kUsageError;
    }
}
