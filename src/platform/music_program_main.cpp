// quillmere-music: the player's music, in a process of its own. The player
// starts it with the socket to talk over as descriptor 3 and its own process
// id as the one argument; whatever a music file does to the decoders here,
// the player loses only its music.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/music_server.h"
#include "platform/sdl_music_device.h"

namespace {

constexpr int kPlayerSocket = 3;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    // The music ends with the player, even while a decoder is busy and no
    // request is being read.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(getppid()) != argv[1]) {
        return 1;
    }
    if (fcntl(kPlayerSocket, F_SETFD, FD_CLOEXEC) != 0) {
        return 2;
    }
    SdlMusicDevice device;
    // The audio device opens while the player builds its window.
    device.OpenAudio();
    ServeMusic(kPlayerSocket, device);
    // The process end closes the audio device; SDL's own clean-up could wait
    // on a decoder that never returns.
    std::_Exit(0);
}
