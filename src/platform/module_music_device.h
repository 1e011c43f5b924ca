#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "presentation/music_device.h"

// The name of the factory that the music module exports.
extern "C" MusicDevice* QuillmereCreateMusicDevice();

// The file name of the music module, beside the player's executable.
inline constexpr const char* kMusicModuleName = "quillmere_music.so";

// A music device from the music module, loaded by the first call that needs
// the device, so that a story starts without SDL's libraries and loads them
// only for its first music. A module that cannot be loaded leaves the music
// silent.
class ModuleMusicDevice : public MusicDevice {
  public:
    explicit ModuleMusicDevice(std::string modulePath = DefaultModulePath());
    ~ModuleMusicDevice() override;
    ModuleMusicDevice(const ModuleMusicDevice&) = delete;
    ModuleMusicDevice& operator=(const ModuleMusicDevice&) = delete;

    bool Open(const std::string& path) override;
    void Play() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Close() override;

    // Whether the module was found and gave a device.
    bool Loaded();

    static std::string DefaultModulePath();

    // When music that opened was first started in this process, for the
    // start-up benchmark.
    static std::optional<std::chrono::steady_clock::time_point> FirstMusicStarted();

  private:
    MusicDevice* Device();

    std::string modulePath_;
    std::unique_ptr<MusicDevice> device_;
    bool tried_ = false;
    bool opened_ = false;
};
