// A story and a reader's commands: the bytes up to the last NUL are the story
// file, the bytes after it the script. Each script byte types one command and
// Enter:
//   '1' to '4'  that answer
//   's' save, 'l' load, 'r' restart, 'c' clear, 'h' help, 'e' exit
//   '"'         the text up to the next '"' (or the end), as typed
//   any other   that byte alone, as typed
// The presenter must stay inside the dialog table, and every file it hands to
// the screen, the music device or the launcher must lie inside the story's
// own media folders.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <signal.h>
#include <unistd.h>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include "commands/player_core.h"
#include "commands/save_game.h"
#include "story/story_loader.h"

namespace {

void Require(bool condition, const char* what, std::string_view detail = {}) {
    if (!condition) {
        std::fprintf(stderr, "story command check failed: %s [%.*s]\n", what,
                     static_cast<int>(detail.size()), detail.data());
        std::abort();
    }
}

// A path below folder/ that names an existing file and has no "..", as every
// media path handed out must be.
void RequireMediaPath(std::string_view path, std::string_view folder) {
    Require(path.starts_with(std::string(folder) + "/"), "media path in its folder", path);
    Require(path.find('\0') == std::string_view::npos, "media path without NUL", path);
    const std::filesystem::path name(path.substr(folder.size() + 1));
    Require(!name.is_absolute(), "media name is relative", path);
    for (const std::filesystem::path& part : name) {
        Require(part != "..", "media name stays in its folder", path);
    }
}

// The window opens pictures by their text, so a picture name it is handed must
// be UTF-8 that converts to that text and back. Qt's decoder is the judge: it
// is the one the window uses, and it shares no code with the player's check.
bool IsUtf8(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    return !decoder.hasError();
}

class CheckingScreen : public Screen {
  public:
    void ClearText() override { textSize_ = 0; }
    void AppendEntry(std::string_view entry) override { textSize_ += entry.size() + 2; }
    void LoadPicture(const std::string& path) override {
        RequireMediaPath(path, "pictures");
        Require(IsUtf8(path), "picture name is UTF-8", path);
        std::error_code error;
        Require(std::filesystem::is_regular_file(path, error), "picture exists", path);
    }

  private:
    std::size_t textSize_ = 0;
};

class CheckingMusicDevice : public MusicDevice {
  public:
    bool Open(const std::string& path) override {
        RequireMediaPath(path, "music");
        return true;
    }
    void Play() override {}
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    void Close() override {}
};

class CheckingLauncher : public Launcher {
  public:
    bool IsVideo(const std::string&) override { return true; }
    void OpenAndWait(const std::string& absolutePath) override {
        const std::string prefix = std::filesystem::current_path().string() + "/";
        Require(absolutePath.starts_with(prefix), "video below the story", absolutePath);
        RequireMediaPath(std::string_view(absolutePath).substr(prefix.size()), "video");
    }
};

class ScriptedInputLine : public InputLine {
  public:
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }

  private:
    std::string text_;
};

// The next command of the script from pos on; pos moves past it.
std::string NextCommand(std::string_view script, std::size_t& pos) {
    const char c = script[pos++];
    switch (c) {
        case '1':
        case '2':
        case '3':
        case '4':
            return std::string(1, c);
        case 's':
            return "save";
        case 'l':
            return "load";
        case 'r':
            return "restart";
        case 'c':
            return "clear";
        case 'h':
            return "help";
        case 'e':
            return "exit";
        case '"': {
            const std::size_t end = std::min(script.find('"', pos), script.size());
            std::string typed(script.substr(pos, end - pos));
            pos = end < script.size() ? end + 1 : end;
            return typed;
        }
        default:
            return std::string(1, c);
    }
}

// Media for seeds to name, one of them named by bytes that are not UTF-8, and
// files beside the story that a name reaching out of its folder
// ("../outside.png") would find.
void PlantMedia() {
    namespace fs = std::filesystem;
    for (const fs::path path :
         {"pictures/a.png", "pictures/sub/b.png", "pictures/\xFF.png", "music/a.ogg", "video/a.mp4",
          "outside.png", "outside.ogg", "outside.mp4"}) {
        if (path.has_parent_path()) {
            fs::create_directories(path.parent_path());
        }
        std::ofstream(path, std::ios::binary) << "media";
    }
}

// The working folder of this fuzzing process, in memory when the system has
// /dev/shm: every save syncs its file four times, which on a disk costs
// milliseconds each and slows the fuzzer fifty-fold. The processes of
// libFuzzer's fork mode end without exit handlers, so each start also removes
// the folders of processes that are gone.
const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        namespace fs = std::filesystem;
        const std::string prefix = "quillmere-story-commands-";
        std::error_code error;
        const bool inMemory = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0;
        const fs::path base = inMemory ? fs::path("/dev/shm") : fs::temp_directory_path();
        for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix)) {
                continue;
            }
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                fs::remove_all(entry.path(), error);
            }
        }
        const fs::path path = base / (prefix + std::to_string(getpid()));
        fs::remove_all(path, error);
        fs::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(WorkFolder(), ignored);
        });
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(WorkFolder());
    PlantMedia();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.rfind('\0');
    const std::string_view story = bytes.substr(0, split == std::string_view::npos ? size : split);
    const std::string_view script =
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

    std::error_code ignored;
    std::filesystem::remove(kSaveFileName, ignored);
    {
        std::ofstream file(kStoryFileName, std::ios::binary | std::ios::trunc);
        file.write(story.data(), static_cast<std::streamsize>(story.size()));
        Require(static_cast<bool>(file), "the story file is written");
    }

    CheckingScreen screen;
    CheckingMusicDevice device;
    CheckingLauncher launcher;
    ScriptedInputLine input;
    bool exited = false;
    PlayerCore player(screen, input, device, launcher, [&exited] { exited = true; });
    Game& game = player.game;

    std::optional<DialogTable> dialogs = LoadStory();
    Require(dialogs.has_value(), "an existing story file gives a table");
    game.dialogs = std::move(*dialogs);
    player.presenter.PresentDialog(0);

    bool justSaved = false;
    std::int32_t savedDialog = 0;
    for (std::size_t pos = 0; pos < script.size() && !exited;) {
        const std::string command = NextCommand(script, pos);
        input.SetText(command);
        const std::int32_t before = game.currentDialog;
        bool done = false;
        try {
            player.commands.KeyPress(kEnterKey);
            done = true;
        } catch (const std::runtime_error&) {
            // A store or read error is the shell's to report; the game goes on.
        }
        if (done && justSaved && command == "load") {
            Require(game.currentDialog == savedDialog, "load returns to the dialog just saved");
        }
        justSaved = done && command == "save";
        savedDialog = before;
        Require(game.currentDialog == 0 ||
                    (game.currentDialog > 0 &&
                     static_cast<std::size_t>(game.currentDialog) < game.dialogs.size()),
                "the current dialog is in the table or the start");
    }
    return 0;
}
