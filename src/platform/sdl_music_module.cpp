#include "module_music_device.h"
#include "sdl_music_device.h"

extern "C" MusicDevice* QuillmereCreateMusicDevice() {
    return new SdlMusicDevice;
}
