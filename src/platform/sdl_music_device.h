#pragma once

#include <optional>
#include <string>

#include "presentation/music_device.h"

struct _Mix_Music;

// Background music through SDL2_mixer, in the music program (see
// music_server.h): a decoder's crash there costs only the music. The audio
// device is opened by OpenAudio or the first Open and stays open until the
// process ends; while it cannot be opened, every operation does nothing, and
// each Open tries again. Only files that OpenMusicFile accepts are decoded.
// SDL2_mixer has a single music stream per process, so a process keeps one
// device.
class SdlMusicDevice : public MusicDevice {
  public:
    SdlMusicDevice() = default;
    ~SdlMusicDevice() override;
    SdlMusicDevice(const SdlMusicDevice&) = delete;
    SdlMusicDevice& operator=(const SdlMusicDevice&) = delete;

    bool Open(const std::string& path) override;
    void Play() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Close() override;

    // Opens the audio device now; true when it is open.
    bool OpenAudio();

    // For tests and diagnostics: whether music is audible right now (playing
    // and not paused), and the playing position in seconds when known.
    bool IsAudible() const;
    std::optional<double> PositionSeconds() const;

  private:
    bool audioOpen_ = false;
    _Mix_Music* music_ = nullptr;
};
