#pragma once

#include <string>

#include "presentation/launcher.h"
#include "presentation/music_device.h"

// Music and videos that cost nothing, for benchmarks of the window.
class SilentMusicDevice : public MusicDevice {
  public:
    bool Open(const std::string&) override { return true; }
    void Play() override {}
    void Pause() override {}
    void Resume() override {}
    void Stop() override {}
    void Close() override {}
};

// Every file is a video, over at once.
class IdleLauncher : public Launcher {
  public:
    bool IsVideo(const std::string&) override { return true; }
    void OpenAndWait(const std::string&) override {}
};
