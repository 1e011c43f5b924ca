/*
 * Loads the music module on the first Open and hands calls to the device it creates. That first
 * Open starts a starter thread running StartUp: it opens the music, then drains the waiting_ queue
 * under mutex_ until it is empty, and clears starting_ under the same lock. Later calls go through
 * Do: before any Open they do nothing; while starting_ is set Queue appends them; after that the
 * caller joins the starter and runs the step itself. firstMusicStartedNs records the first Play
 * that follows a successful Open.
 */
#include "platform/module_music_device.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>

#include "story/file_io.h"

namespace {

// endThread is set from dlsym whether or not the create call is found; it stays null when the
// module lacks it.
MusicDevice* LoadDevice(const std::string& modulePath,
                        decltype(&QuillmereEndMusicThread)& endThread) {
    // The module stays loaded until the process ends, like the audio device.
    void* module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        return nullptr;
    }
    auto* create = reinterpret_cast<decltype(&QuillmereCreateMusicDevice)>(
        dlsym(module, "QuillmereCreateMusicDevice"));
    endThread = reinterpret_cast<decltype(&QuillmereEndMusicThread)>(
        dlsym(module, "QuillmereEndMusicThread"));
    // The device returned is owned by device_ from then on.
    return create == nullptr ? nullptr : create();
}

// Nanoseconds on the steady clock; 0 until music has started.
std::atomic<std::int64_t> firstMusicStartedNs{0};

// Only the first call stores a time: later ones find the value non-zero and leave it, since 0
// marks unset.
void NoteMusicStarted() {
    std::int64_t unset = 0;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    firstMusicStartedNs.compare_exchange_strong(unset, now);
}

}  // namespace

std::string MusicModulePath(const std::string& executableFolder) {
    const std::string beside = executableFolder + '/' + kMusicModuleName;
    const std::string installed =
        executableFolder + '/' + QUILLMERE_MODULE_DIR_FROM_BIN + '/' + kMusicModuleName;
    // The installed path is taken only when nothing regular lies beside the executable and the
    // installed one is a regular file.
    return !IsRegularFile(beside) && IsRegularFile(installed) ? installed : beside;
}

ModuleMusicDevice::ModuleMusicDevice(std::string modulePath) : modulePath_(std::move(modulePath)) {}

// The starter thread uses this object, so it must end before the members go.
ModuleMusicDevice::~ModuleMusicDevice() {
    WaitForStarter();
}

std::string ModuleMusicDevice::DefaultModulePath() {
    // readlink writes no terminating NUL; the returned length bounds the string instead.
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) {
        // On failure the bare module name is used, found relative to the working directory.
        return kMusicModuleName;
    }
    const std::string path(executable, static_cast<std::size_t>(length));
    // "/usr/bin/quillmere" gives the folder "/usr/bin".
    return MusicModulePath(path.substr(0, path.find_last_of('/')));
}

MusicDevice* ModuleMusicDevice::Device() {
    // tried_ allows one load attempt: a module that failed to load stays null for the object's
    // life.
    if (!tried_) {
        tried_ = true;
        device_.reset(LoadDevice(modulePath_, endThread_));
    }
    return device_.get();
}

bool ModuleMusicDevice::Loaded() {
    WaitForStarter();
    return Device() != nullptr;
}

std::optional<std::chrono::steady_clock::time_point> ModuleMusicDevice::FirstMusicStarted() {
    const std::int64_t ns = firstMusicStartedNs.load();
    if (ns == 0) {
        return std::nullopt;
    }
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

void ModuleMusicDevice::StartUp(std::string path) {
    Run(Step::Open, path);
    for (;;) {
        std::vector<Request> requests;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (waiting_.empty()) {
                // Cleared under the same lock as the empty check, so a later Queue finds starting_
                // false and runs its step itself; no request is left behind.
                starting_ = false;
                break;
            }
            // The requests run outside the lock, so callers can queue more while they run; the
            // loop then takes those too.
            requests.swap(waiting_);
        }
        for (const Request& request : requests) {
            Run(request.step, request.path);
        }
    }
    if (endThread_ != nullptr) {
        endThread_();
    }
}

void ModuleMusicDevice::WaitForStarter() {
    if (starter_.joinable()) {
        starter_.join();
    }
}

bool ModuleMusicDevice::Queue(Step step, const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!starting_) {
        return false;
    }
    waiting_.push_back({step, path});
    return true;
}

bool ModuleMusicDevice::Do(Step step, const std::string& path) {
    // Until the first music nothing is loaded, so nothing plays.
    if (!asked_ || Queue(step, path)) {
        return true;
    }
    // Queue returned false, so the starter has finished or never ran; joining makes its work
    // visible before this thread uses the device.
    WaitForStarter();
    return Run(step, path);
}

bool ModuleMusicDevice::Run(Step step, const std::string& path) {
    MusicDevice* device = Device();
    if (device == nullptr) {
        return false;
    }
    switch (step) {
        case Step::Open:
            opened_ = device->Open(path);
            return opened_;
        case Step::Play:
            device->Play();
            // opened_ reflects the latest Open, so a Play after a failed Open is not counted as
            // music started.
            if (opened_) {
                NoteMusicStarted();
            }
            break;
        case Step::Pause:
            device->Pause();
            break;
        case Step::Resume:
            device->Resume();
            break;
        case Step::Stop:
            device->Stop();
            break;
        case Step::Close:
            device->Close();
            break;
    }
    return true;
}

bool ModuleMusicDevice::Open(const std::string& path) {
    if (!asked_) {
        asked_ = true;
        // When Loaded already tried the load, no starter is made; this Open falls through to Do
        // and runs on the caller's thread.
        if (!tried_) {
            // Set before the thread starts, so calls made right after this return are queued
            // rather than run.
            starting_ = true;
            starter_ = std::thread(&ModuleMusicDevice::StartUp, this, path);
            return true;
        }
    }
    return Do(Step::Open, path);
}

void ModuleMusicDevice::Play() {
    Do(Step::Play);
}

void ModuleMusicDevice::Pause() {
    Do(Step::Pause);
}

void ModuleMusicDevice::Resume() {
    Do(Step::Resume);
}

void ModuleMusicDevice::Stop() {
    Do(Step::Stop);
}

void ModuleMusicDevice::Close() {
    Do(Step::Close);
}
