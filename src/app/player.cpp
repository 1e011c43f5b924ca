#include "app/player.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/error_box.h"
#include "app/main_form.h"
#include "app/quillmere_application.h"
#include "platform/desktop_launcher.h"
#include "platform/module_music_device.h"

int RunPlayer(int argc, char** argv, const std::function<void(TmainForm&)>& beforeEventLoop) {
    ModuleMusicDevice musicDevice;
    // Every size is in device pixels, whatever the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QuillmereApplication application(argc, argv);

    DesktopLauncher launcher;
    std::unique_ptr<TmainForm> mainForm;
    ErrorReporter errors([&mainForm] {
        // Abort: the program's data goes first, then the window; the music
        // ends with the process, whose exit status must be 0.
        if (mainForm) {
            mainForm->ReleaseData();
        }
        mainForm.reset();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    application.SetErrorReporter(&errors);

    mainForm = std::make_unique<TmainForm>(musicDevice, launcher, errors);
    try {
        mainForm->FormCreate();
    } catch (...) {
        errors.ReportCurrentException();
    }
    mainForm->CentreOnScreens();
    mainForm->show();
    if (beforeEventLoop) {
        beforeEventLoop(*mainForm);
    }
    QApplication::exec();

    mainForm->ReleaseData();
    mainForm.reset();
    return 0;
}
