#pragma once

#include <string>

#include "presentation/game.h"
#include "presentation/music_channel.h"
#include "presentation/presenter.h"
#include "presentation/screen.h"

// The save file lives in the working directory, beside the story it belongs
// to, for saving and loading alike.
inline constexpr const char* kSaveFileName = "save.ini";

// Stores the current dialog and what is on screen in section [save], then
// shows "game saved.". A failed store raises and the old save file stays.
void SaveGame(const Game& game, Screen& screen, const std::string& path = kSaveFileName);

// Restores picture, music and dialog from the save file, or shows
// "save.ini not found!" when there is none. Says whether it presented the
// saved dialog.
bool LoadGame(Game& game, Screen& screen, MusicChannel& music, Presenter& presenter,
              const std::string& path = kSaveFileName);
