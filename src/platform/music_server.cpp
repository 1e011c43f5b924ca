/*
 * Runs the music program's side: ServeMusic writes the ready line, then for each request the
 * reader yields it calls Do on the device and writes the answer with Answer. It stops when the
 * reader yields nothing or a write fails.
 */
#include "platform/music_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "platform/music_protocol.h"
#include "platform/sdl_music_device.h"

namespace {

// False when the player is gone.
bool Answer(int descriptor, const std::string& answer) {
    const std::string line = answer + '\n';
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t count =
            ::send(descriptor, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

const char* Do(const MusicRequest& request, SdlMusicDevice& device) {
    switch (request.kind) {
        case MusicRequestKind::Open:
            // Only open and query can answer anything but done.
            return device.Open(request.path) ? kAnswerDone : kAnswerFailed;
        case MusicRequestKind::Play:
            device.Play();
            break;
        case MusicRequestKind::Pause:
            device.Pause();
            break;
        case MusicRequestKind::Resume:
            device.Resume();
            break;
        case MusicRequestKind::Stop:
            device.Stop();
            break;
        case MusicRequestKind::Close:
            device.Close();
            break;
        case MusicRequestKind::Query:
            return device.IsAudible() ? kAnswerAudible : kAnswerSilent;
    }
    return kAnswerDone;
}

}  // namespace

void ServeMusic(int descriptor, SdlMusicDevice& device) {
    if (!Answer(descriptor, kProgramReady)) {
        return;
    }
    MusicRequestReader requests(descriptor);
    // Each request is answered before the next is read, so answers come in request order.
    while (const std::optional<MusicRequest> request = requests.Next()) {
        if (!Answer(descriptor, Do(*request, device))) {
            return;
        }
    }
}
