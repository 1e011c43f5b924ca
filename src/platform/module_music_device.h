#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "presentation/music_device.h"

extern "C" MusicDevice* QuillmereCreateMusicDevice();

// The file name of the music module.
inline constexpr const char* kMusicModuleName = "quillmere_music.so";

// Where the music module of an executable in executableFolder lies: beside it
// in the build tree, or in the installed tree's module folder relative to it
// (../lib/quillmere from bin/). The first of the two that exists; the one
// beside the executable when neither does.
std::string MusicModulePath(const std::string& executableFolder);

// A music device from the music module, loaded by the first Open, so that a
// story starts without SDL's libraries and loads them only for its first
// music. A module that cannot be loaded leaves the music silent.
//
// The first Open returns at once: a starter thread loads the module, opens
// the audio device and the music, and then does whatever was asked of the
// device meanwhile, in order; Open counts as done, and a Play of music that
// did not open does nothing. Once the starter has done its work, every call
// runs on the caller's thread. The device is never used by two threads at
// once.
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

    // Whether the module was found and gave a device; waits for the starter.
    bool Loaded();

    static std::string DefaultModulePath();

    // When music that opened was first started in this process, for the
    // start-up benchmark.
    static std::optional<std::chrono::steady_clock::time_point> FirstMusicStarted();

  private:
    enum class Step { Open, Play, Pause, Resume, Stop, Close };
    struct Request {
        Step step;
        std::string path;
    };

    // Hands the step to the starter; false once the starter has finished.
    bool Queue(Step step, const std::string& path = {});
    // Does the step on this thread, after the starter has finished.
    bool Do(Step step, const std::string& path = {});
    bool Run(Step step, const std::string& path);
    void StartUp(std::string path);
    void WaitForStarter();
    MusicDevice* Device();

    std::string modulePath_;
    std::unique_ptr<MusicDevice> device_;
    bool tried_ = false;
    bool opened_ = false;
    bool asked_ = false;  // the first Open has come; only the caller's thread

    std::thread starter_;
    std::mutex mutex_;
    bool starting_ = false;         // guarded by mutex_
    std::vector<Request> waiting_;  // guarded by mutex_
};
