#pragma once

#include <functional>

class MusicDevice;
class TmainForm;

// Runs the player from its command line to shutdown and returns the exit code.
// The music plays on musicDevice, which outlives the run. beforeEventLoop,
// when given, sees the window once it is shown (for measurements of the
// start-up).
int RunPlayer(int argc, char** argv, MusicDevice& musicDevice,
              const std::function<void(TmainForm&)>& beforeEventLoop = {});
