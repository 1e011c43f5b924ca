#pragma once

#include <functional>
#include <string>

#include "commands/command_interpreter.h"
#include "commands/input_line.h"
#include "commands/save_game.h"
#include "presentation/game.h"
#include "presentation/launcher.h"
#include "presentation/music_channel.h"
#include "presentation/music_device.h"
#include "presentation/presenter.h"
#include "presentation/screen.h"
#include "presentation/video_player.h"

// The player without its window: the game and what presents it and runs the
// reader's commands, wired on the screen, the input line and the devices of
// whoever plays. The screen, the input line and the devices must outlive it.
struct PlayerCore {
    PlayerCore(Screen& screen, InputLine& input, MusicDevice& musicDevice, Launcher& launcher,
               std::function<void()> requestTermination, std::string saveFile = kSaveFileName);
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    Game game;
    MusicChannel music;
    VideoPlayer video;
    Presenter presenter;
    CommandInterpreter commands;
};
