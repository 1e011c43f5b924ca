/*
 * C entry points: a new SdlMusicDevice, and SDL's thread-local clean-up for the calling thread.
 */
#include "platform/module_music_device.h"
#include "platform/sdl_music_device.h"

#include <SDL_thread.h>

extern "C" MusicDevice* QuillmereCreateMusicDevice() {
    return new SdlMusicDevice;
}

extern "C" void QuillmereEndMusicThread() {
    SDL_TLSCleanup();
}
