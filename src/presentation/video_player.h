#pragma once

#include <string>

#include "presentation/launcher.h"
#include "presentation/music_channel.h"

// Plays a video with the desktop's default handler while the music waits.
class VideoPlayer {
  public:
    VideoPlayer(MusicChannel& music, Launcher& launcher) : music_(music), launcher_(launcher) {}

    // Pauses the music, opens video/<name> below the working directory and
    // waits for the launcher, then resumes the music. A file that is not a
    // video raises "Not a video file: <name>" before the music is paused.
    // When the launch fails it raises and the music stays paused.
    void PlayVideo(const std::string& name);

  private:
    MusicChannel& music_;
    Launcher& launcher_;
};
