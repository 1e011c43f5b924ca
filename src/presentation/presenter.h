#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/game.h"
#include "presentation/music_channel.h"
#include "presentation/screen.h"
#include "presentation/video_player.h"

// Puts one dialog of the story on screen and keeps what it showed in the game.
class Presenter {
  public:
    Presenter(Game& game, Screen& screen, MusicChannel& music, VideoPlayer& video)
        : game_(game), screen_(screen), music_(music), video_(video) {}

    // Presents the dialog at index, which must lie inside the dialog table.
    void ShowDialog(std::int32_t index);

    // Presents the dialog at index again after the story changed under the
    // reader: as ShowDialog, with notice (when not empty) as the first line,
    // but without playing its video or applying its music stop again, so that
    // unchanged music plays on and an unchanged picture stays.
    void ShowAfterStoryChange(std::int32_t index, std::string_view notice);

    // Presents the dialog when the table has it and says so; otherwise
    // appends "Dialog <index> not found!" and changes nothing else.
    bool PresentDialog(std::int32_t index);

  private:
    void Show(std::int32_t index, bool replayed, std::string_view notice);
    // The pictures that the answers of dialog lead to, other than the one on
    // screen.
    std::vector<std::string> PicturesAfter(const TdialogClass& dialog) const;

    Game& game_;
    Screen& screen_;
    MusicChannel& music_;
    VideoPlayer& video_;
};
