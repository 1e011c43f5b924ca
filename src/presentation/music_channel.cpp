#include "presentation/music_channel.h"

#include "presentation/media_names.h"

void MusicChannel::PlayMusic(const std::string& name) {
    Stop();
    // A music name with a double quote is not played.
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
