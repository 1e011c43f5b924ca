#pragma once

#include <functional>

class TmainForm;

// Runs the player from its command line to shutdown and returns the exit code.
// beforeEventLoop, when given, sees the window once it is shown (for
// measurements of the start-up).
int RunPlayer(int argc, char** argv, const std::function<void(TmainForm&)>& beforeEventLoop = {});
