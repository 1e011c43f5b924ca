#include "presentation/music_channel.h"

#include "presentation/media_names.h"

bool IsPlayableMusicName(const std::string& name) {
    // A music name with a double quote is not played.
    return !name.empty() && name.find('"') == std::string::npos && IsSafeMediaName(name);
}

void MusicChannel::PlayMusic(const std::string& name) {
    Stop();
    if (!IsPlayableMusicName(name)) {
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
