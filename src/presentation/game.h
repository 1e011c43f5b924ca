#pragma once

#include <cstdint>
#include <string>

#include "story/dialog.h"

// Everything the running story keeps: the dialog table, filled once at start,
// and what the presenter last put on screen.
struct Game {
    DialogTable dialogs;
    std::int32_t currentDialog = 0;
    std::string lastMusic;
    std::string lastImage;
};
