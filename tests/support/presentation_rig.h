#pragma once

#include <utility>

#include "presentation/game.h"
#include "presentation/presenter.h"
#include "recording_fakes.h"

// A game with the presenter wired to recording fakes, all writing one log.
struct PresentationRig {
    CallLog Take() { return std::exchange(log, {}); }

    CallLog log;
    Game game;
    RecordingScreen screen{log};
    RecordingMusicDevice device{log};
    RecordingLauncher launcher{log};
    MusicChannel music{device};
    VideoPlayer video{music, launcher};
    Presenter presenter{game, screen, music, video};
};
