#include "app/player.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/command_line.h"
#include "app/error_box.h"
#include "app/main_form.h"
#include "app/paint_threads_ahead.h"
#include "app/quillmere_application.h"
#include "app/read_aloud.h"
#include "app/story_at_start.h"
#include "app/story_chooser.h"
#include "app/text_size.h"
#include "platform/desktop_launcher.h"

namespace {

// Points Abort at the window for exactly the window's lifetime.
class AbortTarget {
  public:
    AbortTarget(TmainForm*& target, TmainForm& window) : target_(target) { target_ = &window; }
    ~AbortTarget() { target_ = nullptr; }
    AbortTarget(const AbortTarget&) = delete;
    AbortTarget& operator=(const AbortTarget&) = delete;

  private:
    TmainForm*& target_;
};

}  // namespace

int RunPlayer(int argc, char** argv, MusicDevice& musicDevice,
              const std::function<void(TmainForm&)>& beforeEventLoop) {
    PlayerStart start;
    if (const std::optional<int> status =
            ApplyPlayerCommandLine(argc, argv, std::cout, std::cerr, &start)) {
        return *status;
    }
    // Everything below lives longer than whatever points at it: the window
    // goes first, then the application, then the error reporter.
    // Before the player's own settings: videos open with the environment
    // the player was started with.
    DesktopLauncher launcher;
    // Every size is in device pixels, whatever the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    TmainForm* abortTarget = nullptr;
    std::unique_ptr<ReadAloud> readAloud;
    ErrorReporter errors(
        [&abortTarget] {
            // Abort, usually from inside one of the window's own handlers: the
            // program's data goes, and the window is left to the end of the
            // process, which follows at once with exit status 0, as required, and
            // also ends the music.
            if (abortTarget != nullptr) {
                abortTarget->ReleaseData();
            }
            std::fflush(nullptr);
            std::_Exit(0);
        },
        [&readAloud](const QString& title, const std::string& text) {
            if (readAloud) {
                readAloud->ReadError(text);
            }
            return AskErrorBox(title, text);
        });
    // Qt sees only the program's name: its own options are not the player's.
    int qtArgc = argc > 0 ? 1 : 0;
    QuillmereApplication application(qtArgc, argv);
    application.SetErrorReporter(&errors);
    if (start.chooseStory) {
        ChooseStoryFolderIfNone();
    }

    // Without a story from the command line, the story file is read before
    // the window is built, and the first picture decodes meanwhile.
    std::optional<StoryAtStart> story;
    if (!start.dialogs) {
        story.emplace();
    }
    const PaintThreadsAhead paintThreads;
    TmainForm mainForm(musicDevice, launcher, errors,
                       story ? story->FirstPictures() : std::vector<QString>{});
    launcher.WaitWith(
        [&mainForm](const std::function<bool()>& ended) { mainForm.WaitForVideo(ended); });
    const AbortTarget aborts(abortTarget, mainForm);
    if (start.textSize) {
        mainForm.TextSizes().Apply(TextSize(*start.textSize));
    }
    try {
        if (start.dialogs) {
            mainForm.FormCreate(std::move(*start.dialogs), start.dialog);
        } else {
            mainForm.FormCreate(*story);
        }
    } catch (...) {
        errors.ReportCurrentException();
    }
    if (start.speak) {
        readAloud = std::make_unique<ReadAloud>(mainForm);
    }
    if (start.watch) {
        mainForm.WatchStory(start.storyFile, std::cerr);
    }
    mainForm.CentreOnScreens();
    mainForm.show();
    if (beforeEventLoop) {
        beforeEventLoop(mainForm);
    }
    QApplication::exec();

    mainForm.ReleaseData();
    readAloud.reset();
    return 0;
}
