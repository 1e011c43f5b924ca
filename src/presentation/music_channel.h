#pragma once

#include <string>

#include "presentation/music_device.h"

// Whether the channel would play music/<name>: a non-empty safe media name
// without a double quote.
bool IsPlayableMusicName(const std::string& name);

// The one background-music channel. Starting music replaces what plays; the
// file plays once. Failures leave the channel silent and are not reported.
class MusicChannel {
  public:
    explicit MusicChannel(MusicDevice& device) : device_(device) {}

    // Plays music/<name> from its start, after stopping what played.
    void PlayMusic(const std::string& name);
    void Pause() { device_.Pause(); }
    void Resume() { device_.Resume(); }
    void Stop();

  private:
    MusicDevice& device_;
};
