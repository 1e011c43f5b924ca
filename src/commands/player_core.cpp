/*
 * Builds the player's parts in member order: music on the device, video on music and the launcher,
 * the presenter on these, and the command interpreter last.
 */
#include "commands/player_core.h"

#include <utility>

PlayerCore::PlayerCore(Screen& screen, InputLine& input, MusicDevice& musicDevice,
                       Launcher& launcher, std::function<void()> requestTermination,
                       std::string saveFile)
    : music(musicDevice),
      video(music, launcher),
      presenter(game, screen, music, video),
      commands(game, screen, presenter, music, input, std::move(requestTermination),
               std::move(saveFile)) {}
