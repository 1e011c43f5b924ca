#include "presentation/video_player.h"

#include <filesystem>

#include "presentation/media_names.h"

void VideoPlayer::PlayVideo(const std::string& name) {
    music_.Pause();
    // The very file the presenter found, so that a story started from any
    // folder plays its own videos.
    const std::string path =
        std::filesystem::current_path().string() + '/' + MediaPath("video", name);
    launcher_.OpenAndWait(path);
    music_.Resume();
}
