#include "presentation/video_player.h"

#include <filesystem>
#include <stdexcept>

#include "presentation/media_names.h"

void VideoPlayer::PlayVideo(const std::string& name) {
    // The very file the presenter found, so that a story started from any
    // folder plays its own videos.
    const std::string path =
        std::filesystem::current_path().string() + '/' + MediaPath("video", name);
    if (!launcher_.IsVideo(path)) {
        throw std::runtime_error("Not a video file: " + name);
    }
    music_.Pause();
    launcher_.OpenAndWait(path);
    music_.Resume();
}
