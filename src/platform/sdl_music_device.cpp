#include "platform/sdl_music_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <strings.h>
#include <unistd.h>

#include <cstdio>

#include "platform/music_file.h"

namespace {

constexpr int kPlayOnce = 0;
constexpr int kChunkFrames = 2048;

// The decoder SDL2_mixer would choose by the name's extension; the others are
// told apart by their content (and tracker modules are what is left).
Mix_MusicType TypeByExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') {
        return MUS_NONE;
    }
    const char* extension = path.c_str() + dot + 1;
    const auto is = [extension](const char* name) { return strcasecmp(extension, name) == 0; };
    if (is("wav")) {
        return MUS_WAV;
    }
    if (is("mid") || is("midi") || is("kar")) {
        return MUS_MID;
    }
    if (is("ogg")) {
        return MUS_OGG;
    }
    if (is("opus")) {
        return MUS_OPUS;
    }
    if (is("flac")) {
        return MUS_FLAC;
    }
    if (is("mpg") || is("mpeg") || is("mp3") || is("mad")) {
        return MUS_MP3;
    }
    return MUS_NONE;
}

}  // namespace

SdlMusicDevice::~SdlMusicDevice() {
    // The audio device stays open: the process end closes it.
    Close();
}

bool SdlMusicDevice::OpenAudio() {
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
    if (!OpenAudio()) {
        return false;
    }
    // The decoder reads the file that was checked, through its descriptor.
    FileDescriptor file = OpenMusicFile(path);
    if (!file.Valid()) {
        return false;
    }
    std::FILE* stream = fdopen(file.Get(), "rb");
    if (stream == nullptr) {
        return false;
    }
    // The stream owns the descriptor from here on.
    file.Release();
    SDL_RWops* source = SDL_RWFromFP(stream, SDL_TRUE);
    if (source == nullptr) {
        std::fclose(stream);
        return false;
    }
    music_ = Mix_LoadMUSType_RW(source, TypeByExtension(path), SDL_TRUE);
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
