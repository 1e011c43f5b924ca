#pragma once

class SdlMusicDevice;

// The music program's side of the conversation: says it is ready, then reads
// the player's requests from the socket at `descriptor`, does each on the
// device and answers it, until the player hangs up or sends something that is
// not a request.
void ServeMusic(int descriptor, SdlMusicDevice& device);
