#pragma once

#include <functional>
#include <string>

#include "commands/input_line.h"
#include "commands/reader_moves.h"
#include "commands/save_game.h"
#include "presentation/game.h"
#include "presentation/music_channel.h"
#include "presentation/presenter.h"
#include "presentation/screen.h"

inline constexpr char32_t kEnterKey = 13;

// What the reader types into the input line, run on Enter.
class CommandInterpreter {
  public:
    // save and load use the save file at saveFile.
    CommandInterpreter(Game& game, Screen& screen, Presenter& presenter, MusicChannel& music,
                       InputLine& input, std::function<void()> requestTermination,
                       std::string saveFile = kSaveFileName);

    // Receives every character key typed into the input line.
    void KeyPress(char32_t key);

    // Tells moves (until set again; nullptr: nobody) where the commands take
    // the reader.
    void SetReaderMoves(ReaderMoves* moves) { moves_ = moves; }

  private:
    void Run(const std::string& command);
    void FollowAnswer(std::int32_t from, int answer, std::int32_t direction);

    Game& game_;
    Screen& screen_;
    Presenter& presenter_;
    MusicChannel& music_;
    InputLine& input_;
    std::function<void()> requestTermination_;
    std::string saveFile_;
    ReaderMoves* moves_ = nullptr;
};

// The help text and the reply to anything else, as the text pane shows them.
extern const char* const kHelpText;
extern const char* const kIncorrectCommandText;
