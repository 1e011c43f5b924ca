#pragma once

#include <QWidget>
#include <chrono>
#include <iosfwd>
#include <string>

#include "app/error_box.h"
#include "app/quiet_file_watch.h"
#include "app/video_wait.h"
#include "commands/player_core.h"
#include "commands/reader_moves.h"
#include "live/story_reload.h"
#include "presentation/screen.h"

// The player's author mode (--watch): the story follows game.ini as it is
// edited, the reader keeps the place, the picture on screen follows its file,
// and after each reload the checker's findings go to findings in the
// compiler's form, under the name storyFile.
class AuthorMode : public ReaderMoves {
  public:
    AuthorMode(QWidget& window, PlayerCore& player, Screen& screen, ErrorReporter& errors,
               VideoWait& video, std::string storyFile, std::ostream& findings);
    ~AuthorMode() override;
    AuthorMode(const AuthorMode&) = delete;
    AuthorMode& operator=(const AuthorMode&) = delete;

    void StartedAt(std::int32_t dialog) override;
    void Answered(std::int32_t from, int answer) override;

    const StoryReload& Reloads() const { return reload_; }
    // Reloads that read a story and presented it.
    int ReloadCount() const { return reloadCount_; }

    // When the last successful reload began (the quiet time over) and when
    // its window was repainted, and how long its findings took after that.
    struct Marks {
        std::chrono::steady_clock::time_point began;
        std::chrono::steady_clock::time_point painted;
        std::chrono::nanoseconds findings{};
    };
    const Marks& LastMarks() const { return marks_; }

  private:
    void StoryChanged();
    void PictureChanged();
    // While a video plays the presentation is half done: a change waits for
    // its end. True when it was put off so.
    bool PutOffDuringVideo(bool& pending, void (AuthorMode::*change)());
    void WatchPictureOnScreen();
    void WriteFindings();

    QWidget& window_;
    Game& game_;
    Screen& screen_;
    CommandInterpreter& commands_;
    ErrorReporter& errors_;
    VideoWait& video_;
    bool storyChangePending_ = false;
    bool pictureChangePending_ = false;
    std::string storyFile_;
    std::ostream& findings_;
    StoryReload reload_;
    QuietFileWatch storyWatch_;
    QuietFileWatch pictureWatch_;
    int reloadCount_ = 0;
    Marks marks_;
};
