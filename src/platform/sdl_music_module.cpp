#include "platform/module_music_device.h"
#include "platform/sdl_music_device.h"

extern "C" MusicDevice* QuillmereCreateMusicDevice() {
    return new SdlMusicDevice;
}
