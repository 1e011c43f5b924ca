#pragma once

#include <string>

#include "check/play/event_log.h"
#include "presentation/launcher.h"
#include "presentation/music_device.h"

// A music slot that plays nothing and writes what a listener would hear into
// the event log. A file opens when it exists below the working directory.
class TranscriptMusicDevice : public MusicDevice {
  public:
    explicit TranscriptMusicDevice(EventLog& events) : events_(events) {}
    bool Open(const std::string& path) override;
    void Play() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Close() override { openName_.clear(); }

  private:
    enum class State { Silent, Playing, Paused };

    EventLog& events_;
    std::string openName_;
    State state_ = State::Silent;
};

// Opens no video: writes its name, below the working directory's video
// folder, into the event log.
class TranscriptLauncher : public Launcher {
  public:
    explicit TranscriptLauncher(EventLog& events) : events_(events) {}
    void OpenAndWait(const std::string& absolutePath) override;

  private:
    EventLog& events_;
};
