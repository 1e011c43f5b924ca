#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/child_music_device.h"

// The player's music device, watched for when the first music started. The
// music program answers in order, so after a start-up that asks for nothing
// after its first play, the last answer is the play's.
class TimingMusicDevice : public MusicDevice {
  public:
    bool Open(const std::string& path) override { return device_.Open(path); }
    void Play() override {
        device_.Play();
        playAsked_ = true;
    }
    void Pause() override { device_.Pause(); }
    void Resume() override { device_.Resume(); }
    void Stop() override { device_.Stop(); }
    void Close() override { device_.Close(); }

    // When the music program answered the play; waits up to `limit`.
    std::optional<std::chrono::steady_clock::time_point> MusicStarted(
        std::chrono::milliseconds limit) {
        if (!playAsked_) {
            return std::nullopt;
        }
        return device_.WaitForAnswers(limit);
    }

  private:
    ChildMusicDevice device_;
    bool playAsked_ = false;
};
