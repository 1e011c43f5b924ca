// The player's whole start-up: RunPlayer from the working directory's story,
// quitting right after the first paint that shows the first dialog's text.
// Prints the marks main, shown, painted and ended (see startup_marks.h), and
// music-playing, the moment the first dialog's music started.
//
// With --phases it first does, one by one and marked after each, what the
// first dialog will need: loading the story, opening the audio device,
// loading and starting the first music, decoding the first picture (twice:
// the first decode of a process also loads the image plugins). The player
// then starts with those costs already paid.

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/main_form.h"
#include "app/main_form_access.h"
#include "app/player.h"
#include "pictures/picture_loader.h"
#include "platform/child_music_device.h"
#include "presentation/media_names.h"
#include "startup_marks.h"
#include "story/story_loader.h"
#include "timing_music_device.h"

namespace {

bool PayFirstDialogCosts() {
    const std::optional<DialogTable> story = LoadStory();
    StartupMark("story-loaded");
    if (!story || story->empty()) {
        std::fputs("no story in the working directory\n", stderr);
        return false;
    }
    const TdialogClass& first = story->front();
    if (!first.music.empty()) {
        ChildMusicDevice device;
        // The music program opens the audio device before it reads its
        // first request, so the answer to a query comes after that.
        device.Prepare();
        device.Audible(std::chrono::seconds(10));
        StartupMark("audio-opened");
        device.Open(MediaPath("music", first.music));
        device.Play();
        if (device.Audible(std::chrono::seconds(10)) != true) {
            std::fputs("the first music does not play\n", stderr);
            return false;
        }
        StartupMark("music-started");
    }
    if (!first.image.empty()) {
        const QString picture = QString::fromStdString(MediaPath("pictures", first.image));
        const bool decoded = !LoadPictureFile(picture).isNull();
        StartupMark("picture-decoded");
        LoadPictureFile(picture);
        StartupMark("picture-decoded-again");
        if (!decoded) {
            std::fputs("the first picture does not decode\n", stderr);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    StartupMark("main");
    if (argc > 1 && std::strcmp(argv[1], "--phases") == 0) {
        argv[1] = argv[0];
        ++argv;
        --argc;
        if (!PayFirstDialogCosts()) {
            return 1;
        }
    }

    bool pictureShown = false;
    TimingMusicDevice music;
    const int status = RunPlayer(argc, argv, music, [&pictureShown](TmainForm& form) {
        StartupMark("shown");
        pictureShown = !MainFormAccess(form).PictureView().Picture().isNull();
        QuitAfterFirstPaint(
            {MainFormAccess(form).TextPane().viewport(), &MainFormAccess(form).PictureView()},
            [&form] { return !MainFormAccess(form).TextPane().document()->isEmpty(); });
    });
    StartupMark("ended");
    if (const auto musicStarted = music.MusicStarted(std::chrono::seconds(10))) {
        StartupMarkAt("music-playing", *musicStarted);
    }
    if (!pictureShown) {
        std::fputs("the first dialog's picture is not on screen\n", stderr);
        return 1;
    }
    return status;
}
