#include "presentation/music_channel.h"

#include "presentation/media_names.h"

void MusicChannel::PlayMusic(const std::string& name) {
    Stop();
    // A name with a double quote could never be opened by the original
    // platform's command strings; keep such stories silent here too.
    if (name.empty() || name.find('"') != std::string::npos || !IsSafeMediaName(name)) {
        return;
    }
    if (device_.Open(MediaPath("music", name))) {
        device_.Play();
    }
}

void MusicChannel::Stop() {
    device_.Stop();
    device_.Close();
}
