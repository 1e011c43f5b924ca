#include "platform/module_music_device.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>

namespace {

MusicDevice* LoadDevice(const std::string& modulePath) {
    // The module stays loaded until the process ends, like the audio device.
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return nullptr;
    }
    auto* create = reinterpret_cast<decltype(&QuillmereCreateMusicDevice)>(
        dlsym(module, "QuillmereCreateMusicDevice"));
    return create == nullptr ? nullptr : create();
}

// Nanoseconds on the steady clock; 0 until music has started.
std::atomic<std::int64_t> firstMusicStartedNs{0};

void NoteMusicStarted() {
    std::int64_t unset = 0;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    firstMusicStartedNs.compare_exchange_strong(unset, now);
}

}  // namespace

ModuleMusicDevice::ModuleMusicDevice(std::string modulePath) : modulePath_(std::move(modulePath)) {}

ModuleMusicDevice::~ModuleMusicDevice() = default;

std::string ModuleMusicDevice::DefaultModulePath() {
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) {
        return kMusicModuleName;
    }
    std::string path(executable, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/') + 1) + kMusicModuleName;
}

MusicDevice* ModuleMusicDevice::Device() {
    if (!tried_) {
        tried_ = true;
        device_.reset(LoadDevice(modulePath_));
    }
    return device_.get();
}

bool ModuleMusicDevice::Loaded() {
    return Device() != nullptr;
}

std::optional<std::chrono::steady_clock::time_point> ModuleMusicDevice::FirstMusicStarted() {
    const std::int64_t ns = firstMusicStartedNs.load();
    if (ns == 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

bool ModuleMusicDevice::Open(const std::string& path) {
    MusicDevice* device = Device();
    opened_ = device != nullptr && device->Open(path);
    return opened_;
}

void ModuleMusicDevice::Play() {
    if (MusicDevice* device = Device()) {
        device->Play();
        if (opened_) {
            NoteMusicStarted();
        }
    }
}

void ModuleMusicDevice::Pause() {
    if (MusicDevice* device = Device()) {
        device->Pause();
    }
}

void ModuleMusicDevice::Resume() {
    if (MusicDevice* device = Device()) {
        device->Resume();
    }
}

void ModuleMusicDevice::Stop() {
    if (MusicDevice* device = Device()) {
        device->Stop();
    }
}

void ModuleMusicDevice::Close() {
    if (MusicDevice* device = Device()) {
        device->Close();
    }
}
