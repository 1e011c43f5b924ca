#include "app/player.h"

#include <cstdio>
#include <cstdlib>

#include "app/error_box.h"
#include "app/main_form.h"
#include "app/quillmere_application.h"
#include "platform/desktop_launcher.h"
#include "platform/module_music_device.h"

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

int RunPlayer(int argc, char** argv, const std::function<void(TmainForm&)>& beforeEventLoop) {
    // Everything below lives longer than whatever points at it: the window
    // goes first, then the application, then the error reporter.
    // SDL's libraries load with the first music.
    ModuleMusicDevice musicDevice;
    // Before the player's own settings: videos open with the environment
    // the player was started with.
    DesktopLauncher launcher;
    // Every size is in device pixels, whatever the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    TmainForm* abortTarget = nullptr;
    ErrorReporter errors([&abortTarget] {
        // Abort, usually from inside one of the window's own handlers: the
        // program's data goes, and the window is left to the end of the
        // process, which follows at once and also ends the music.
        if (abortTarget != nullptr) {
            abortTarget->ReleaseData();
        }
        std::fflush(nullptr);
        std::_Exit(0);
    });
    QuillmereApplication application(argc, argv);
    application.SetErrorReporter(&errors);

    TmainForm mainForm(musicDevice, launcher, errors);
    const AbortTarget aborts(abortTarget, mainForm);
    try {
        mainForm.FormCreate();
    } catch (...) {
        errors.ReportCurrentException();
    }
    mainForm.CentreOnScreens();
    mainForm.show();
    if (beforeEventLoop) {
        beforeEventLoop(mainForm);
    }
    QApplication::exec();

    mainForm.ReleaseData();
    return 0;
}
