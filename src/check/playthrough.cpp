/*
 * Runs scripted playthroughs of a story. Every script, the expected transcript and the start save
 * are read before the working directory moves to the story's folder. There the story is loaded and
 * every script is played in one session, so coverage gathers over all of them. The transcript goes
 * straight to out, or is kept and compared by unified diff when an expected file is given. Any
 * exception becomes a one-line message and status 2.
 */
#include "check/playthrough.h"

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "check/play/playthrough_folder.h"
#include "check/play/playthrough_session.h"
#include "check/play/script.h"
#include "check/play/unified_diff.h"
#include "check/terminal_text.h"
#include "check/tool_files.h"
#include "commands/save_game.h"
#include "story/story_loader.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSame = 0;
constexpr int kDiffers = 1;
constexpr int kUnreadable = 2;

// The player finds its story, media and save file below the working
// directory: the playthroughs run in the story's folder, and every file named
// on the command line is resolved before they go there.
class WorkingDirectory {
  public:
    // The previous directory is taken first. If the folder cannot be entered, fs::current_path
    // throws, and RunPlaythroughs reports that as status 2.
    explicit WorkingDirectory(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        // Errors are ignored because a destructor must not throw.
        fs::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    fs::path previous_;
};

// The picture decoders need an application object for their plugins; the
// caller may have made one.
std::unique_ptr<QCoreApplication> ApplicationForPictures() {
    // When an application object already exists, this returns null and the caller's pointer
    // destroys nothing.
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // Static because QCoreApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "quillmere-check";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Standard input is read once: named twice, the second would read nothing.
void RefuseStandardInputTwice(const PlaythroughOptions& options) {
    // For example, one script "-" and expectFile "-" make 2, which throws before anything is read.
    std::size_t named = static_cast<std::size_t>(
        std::count(options.scripts.begin(), options.scripts.end(), std::string("-")));
    named += options.expectFile == "-" ? 1 : 0;
    named += options.saveFile == "-" ? 1 : 0;
    if (named > 1) {
        throw std::runtime_error("standard input (-) is named more than once");
    }
}

}  // namespace

int RunPlaythroughs(const std::string& storyFolder, const PlaythroughOptions& options,
                    std::ostream& out, std::ostream& err) {
    std::vector<Script> scripts;
    std::optional<std::string> expected;
    std::optional<std::string> startSave;
    DialogTable dialogs;
    try {
        RefuseStandardInputTwice(options);
        for (const std::string& path : options.scripts) {
            scripts.push_back(ReadScript(path));
        }
        if (options.expectFile) {
            expected = ReadToolInput(*options.expectFile);
        }
        if (options.saveFile) {
            startSave = ReadToolInput(*options.saveFile);
        }
        // Kept alive until RunPlaythroughs returns, covering every picture decoded by the
        // sessions.
        const auto application = ApplicationForPictures();
        PlaythroughFolder saveFolder;
        // The transcript goes out as it is made, unless it is to be compared.
        std::ostringstream kept;
        std::ostream& transcript = expected ? kept : out;
        std::string coverage;
        {
            // The scope restores the directory before coverageFile is written, so a relative
            // coverage path is resolved against the starting directory.
            WorkingDirectory inStory(storyFolder);
            std::optional<DialogTable> loaded = LoadStory(kStoryFileName);
            if (!loaded) {
                throw std::runtime_error(storyFolder + ": " + kStoryNotFound);
            }
            dialogs = std::move(*loaded);
            // A negative startDialog casts to a huge size, so it is rejected here too.
            if (static_cast<std::size_t>(options.startDialog) >= dialogs.size()) {
                throw std::runtime_error("dialog " + std::to_string(options.startDialog) +
                                         " is not in the story: it has " +
                                         std::to_string(dialogs.size()) + " dialogs");
            }
            PlaythroughSession session(dialogs, saveFolder.SaveFile(), startSave,
                                       options.startDialog);
            for (const Script& script : scripts) {
                session.Play(script, transcript, err);
            }
            coverage = session.Covered().Report();
            // With no scripts, the report also lists a way to reach each answer not yet followed.
            if (scripts.empty()) {
                coverage += session.Covered().WaysToUnfollowed();
            }
        }

        if (options.coverage || options.coverageFile) {
            if (options.coverageFile) {
                WriteToolOutput(*options.coverageFile, coverage);
            } else {
                err << coverage;
            }
        }
        if (!expected) {
            return kSame;
        }
        const std::string diff =
            UnifiedDiff(*expected, kept.str(), ToolInputName(*options.expectFile), "transcript");
        out << TerminalText(diff, LineFeeds::Kept);
        // Status 1 only when the diff is non-empty; the diff goes to out either way.
        return diff.empty() ? kSame : kDiffers;
    } catch (const std::exception& error) {
        // Reading, loading and playing errors all end here with status 2.
        err << "quillmere-check: " << TerminalText(error.what()) << '\n';
        return kUnreadable;
    }
}
