#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "presentation/launcher.h"
#include "presentation/music_device.h"
#include "presentation/screen.h"

// Fakes that write every call into one shared log, so a test can check the
// order in which the presenter talks to screen, music and launcher.
using CallLog = std::vector<std::string>;

class RecordingScreen : public Screen {
  public:
    explicit RecordingScreen(CallLog& log) : log_(log) {}
    void ClearText() override {
        log_.push_back("clear");
        text.clear();
    }
    void AppendEntry(std::string_view entry) override {
        log_.push_back("append " + std::string(entry));
        // Each entry ends with "\r\n", so appending "a" then "b" leaves text as "a\r\nb\r\n".
        text += std::string(entry) + "\r\n";
    }
    void LoadPicture(const std::string& path) override {
        log_.push_back("picture " + path);
        // An empty failingPicture matches no path, so by default nothing throws; the call is
        // logged before any throw.
        if (!failingPicture.empty() && path == failingPicture) {
            throw std::runtime_error("Wrong image format");
        }
    }
    // Kept apart from the log: every presentation ends with one.
    void PicturesMayFollow(const std::vector<std::string>& paths) override {
        picturesMayFollow = paths;
    }
    std::string text;
    std::string failingPicture;
    std::vector<std::string> picturesMayFollow;

  private:
    CallLog& log_;
};

class RecordingMusicDevice : public MusicDevice {
  public:
    explicit RecordingMusicDevice(CallLog& log) : log_(log) {}
    bool Open(const std::string& path) override {
        log_.push_back("music open " + path);
        return true;
    }
    void Play() override { log_.push_back("music play"); }
    void Pause() override { log_.push_back("music pause"); }
    void Resume() override { log_.push_back("music resume"); }
    void Stop() override { log_.push_back("music stop"); }
    void Close() override { log_.push_back("music close"); }

  private:
    CallLog& log_;
};

class RecordingLauncher : public Launcher {
  public:
    explicit RecordingLauncher(CallLog& log) : log_(log) {}
    // Answers from the video flag alone, whatever the path.
    bool IsVideo(const std::string&) override { return video; }
    void OpenAndWait(const std::string& absolutePath) override {
        log_.push_back("launch " + absolutePath);
        // The launch is logged before the failure, so the log still shows the attempt.
        if (fail) {
            throw std::runtime_error("Failed to execute \"x\", error code: 2");
        }
        if (playing) {
            playing();
        }
    }
    bool fail = false;
    // Runs while the video "plays", before OpenAndWait returns.
    std::function<void()> playing;
    bool video = true;

  private:
    CallLog& log_;
};
