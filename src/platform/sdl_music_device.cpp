#include "platform/sdl_music_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "story/file_io.h"

namespace {

constexpr int kPlayOnce = 0;
constexpr int kChunkFrames = 2048;

}  // namespace

SdlMusicDevice::~SdlMusicDevice() {
    // The audio device stays open: the process end closes it.
    Close();
}

bool SdlMusicDevice::EnsureAudio() {
    // A device that failed (no sound server yet, device busy) is tried again
    // by the next music.
    if (audioOpen_) {
        return true;
    }
    // SDL's audio subsystem brings up its event subsystem, which by default
    // turns SIGINT and SIGTERM into quit events nobody reads; the player must
    // keep the ordinary handling of those signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS,
                      kChunkFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audioOpen_ = true;
    return true;
}

bool SdlMusicDevice::Open(const std::string& path) {
    Close();
    // Only regular files reach the decoders: a folder or a pipe named like
    // music must not be opened, let alone read.
    if (!EnsureAudio() || path.empty() || !IsRegularFile(path)) {
        return false;
    }
    music_ = Mix_LoadMUS(path.c_str());
    return music_ != nullptr;
}

void SdlMusicDevice::Play() {
    if (music_ != nullptr) {
        Mix_PlayMusic(music_, kPlayOnce);
    }
}

void SdlMusicDevice::Pause() {
    if (music_ != nullptr) {
        Mix_PauseMusic();
    }
}

void SdlMusicDevice::Resume() {
    if (music_ != nullptr) {
        Mix_ResumeMusic();
    }
}

void SdlMusicDevice::Stop() {
    if (music_ != nullptr) {
        Mix_HaltMusic();
    }
}

void SdlMusicDevice::Close() {
    if (music_ != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

bool SdlMusicDevice::IsAudible() const {
    // Mix_PlayingMusic() stays true while the music is paused.
    return music_ != nullptr && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

std::optional<double> SdlMusicDevice::PositionSeconds() const {
    if (music_ == nullptr) {
        return std::nullopt;
    }
    double position = Mix_GetMusicPosition(music_);
    if (position < 0.0) {
        return std::nullopt;
    }
    return position;
}
