#include "check/playthrough.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "check/play/playthrough_session.h"
#include "check/play/script.h"
#include "check/play/unified_diff.h"
#include "commands/save_game.h"
#include "story/story_loader.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSame = 0;
constexpr int kDiffers = 1;
constexpr int kUnreadable = 2;

std::string ReadWholeFile(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        throw std::runtime_error(path + ": " + std::strerror(EISDIR));
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw std::runtime_error(path + ": cannot be read");
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
        throw std::runtime_error(path + ": " + std::strerror(errno));
    }
}

// The player finds its story, media and save file below the working
// directory: the playthroughs run in the story's folder, and every file named
// on the command line is resolved before they go there.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    fs::path previous_;
};

// A temporary folder of its own for the save file, so that the story's own
// save.ini is never read or written. It is in memory where the system offers
// that: every save syncs its file and folder to the disk, which a save thrown
// away at the end has no need of.
class SaveFolder {
  public:
    SaveFolder() {
        std::error_code error;
        for (const fs::path& parent : {fs::path("/dev/shm"), fs::temp_directory_path(error)}) {
            std::string pattern = (parent / "quillmere-play-XXXXXX").string();
            if (!parent.empty() && ::mkdtemp(pattern.data()) != nullptr) {
                path_ = pattern;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder: " +
                                 std::string(std::strerror(errno)));
    }
    ~SaveFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    std::string SaveFile() const { return (path_ / kSaveFileName).string(); }

  private:
    fs::path path_;
};

// The picture decoders need an application object for their plugins; the
// caller may have made one.
std::unique_ptr<QCoreApplication> ApplicationForPictures() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    static int argc = 1;
    static char name[] = "quillmere-check";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int RunPlaythroughs(const std::string& storyFolder, const PlaythroughOptions& options,
                    std::ostream& out, std::ostream& err) {
    std::vector<Script> scripts;
    std::optional<std::string> expected;
    std::optional<std::string> startSave;
    DialogTable dialogs;
    try {
        for (const std::string& path : options.scripts) {
            scripts.push_back(ReadScript(path));
        }
        if (options.expectFile) {
            expected = ReadWholeFile(*options.expectFile);
        }
        if (options.saveFile) {
            startSave = ReadWholeFile(*options.saveFile);
        }
        const auto application = ApplicationForPictures();
        SaveFolder saveFolder;
        // The transcript goes out as it is made, unless it is to be compared.
        std::ostringstream kept;
        std::ostream& transcript = expected ? kept : out;
        std::string coverage;
        {
            WorkingDirectory inStory(storyFolder);
            std::optional<DialogTable> loaded = LoadStory(kStoryFileName);
            if (!loaded) {
                throw std::runtime_error(storyFolder + ": " + kStoryNotFound);
            }
            dialogs = std::move(*loaded);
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
            if (scripts.empty()) {
                coverage += session.Covered().WaysToUnfollowed();
            }
        }

        if (options.coverage || options.coverageFile) {
            if (options.coverageFile) {
                WriteWholeFile(*options.coverageFile, coverage);
            } else {
                err << coverage;
            }
        }
        if (!expected) {
            return kSame;
        }
        const std::string diff =
            UnifiedDiff(*expected, kept.str(), *options.expectFile, "transcript");
        out << diff;
        return diff.empty() ? kSame : kDiffers;
    } catch (const std::exception& error) {
        err << "quillmere-check: " << error.what() << '\n';
        return kUnreadable;
    }
}
