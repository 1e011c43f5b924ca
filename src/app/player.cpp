#include "app/player.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "app/error_box.h"
#include "app/main_form.h"
#include "app/quillmere_application.h"
#include "platform/desktop_launcher.h"
#include "platform/module_music_device.h"

int RunPlayer(int argc, char** argv, const std::function<void(TmainForm&)>& beforeEventLoop) {
    if (const std::optional<int> status =
            ApplyPlayerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *status;
    }
    // SDL's libraries load with the first music.
    ModuleMusicDevice musicDevice;
    // Every size is in device pixels, whatever the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Qt sees only the program's name: its own options are not the player's.
    int qtArgc = argc > 0 ? 1 : 0;
    QuillmereApplication application(qtArgc, argv);

    DesktopLauncher launcher;
    std::unique_ptr<TmainForm> mainForm;
    ErrorReporter errors([&mainForm] {
        // Abort: the program's data goes first, then the window; the music
        // ends with the process.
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
