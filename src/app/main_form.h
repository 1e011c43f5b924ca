#pragma once

#include <QPlainTextEdit>
#include <QSplitter>
#include <QWidget>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/command_replies.h"
#include "app/error_box.h"
#include "app/input_line.h"
#include "app/picture_pane.h"
#include "app/picture_predictions.h"
#include "app/screen_reader.h"
#include "app/text_size.h"
#include "app/video_wait.h"
#include "commands/input_line.h"
#include "commands/player_core.h"
#include "presentation/launcher.h"
#include "presentation/music_device.h"
#include "presentation/screen.h"
#include "story/dialog.h"

class AuthorMode;
class StoryAtStart;

// The main window: the picture pane on top, the text pane below it and the
// command input at the bottom, and the game they show.
class TmainForm : public QWidget, public Screen, public InputLine {
    Q_OBJECT
  public:
    // requestTermination ends the event loop once the running handler is
    // done; by default it quits the application.
    TmainForm(MusicDevice& musicDevice, Launcher& launcher, ErrorReporter& errors,
              std::function<void()> requestTermination = {});
    // The same, decoding firstPictures ahead while the controls are built.
    TmainForm(MusicDevice& musicDevice, Launcher& launcher, ErrorReporter& errors,
              const std::vector<QString>& firstPictures,
              std::function<void()> requestTermination = {});
    ~TmainForm() override;

    // Loads the story and presents its first dialog; runs before the window
    // is shown.
    void FormCreate();
    // As FormCreate, on the story read before the window was built.
    void FormCreate(StoryAtStart& story);
    // As FormCreate, on a story already read, starting at dialog start (inside
    // its table) with the picture and music of the way there.
    void FormCreate(DialogTable dialogs, std::int32_t start);
    // Author mode, after FormCreate: the story follows game.ini as it is
    // edited; the checker's findings after each reload go to findings, naming
    // the file storyFile.
    void WatchStory(const std::string& storyFile, std::ostream& findings);
    // Frees the story and the presentation state; the window stays.
    void ReleaseData();
    // Places the window in the middle of the bounding rectangle of all
    // screens.
    void CentreOnScreens();

    void ClearText() override;
    void AppendEntry(std::string_view entry) override;
    void LoadPicture(const std::string& path) override;
    void PicturesMayFollow(const std::vector<std::string>& paths) override;
    std::string Text() const override;
    void SetText(const std::string& text) override;

    // Waits for a video's player with the window alive and deaf to input.
    void WaitForVideo(const std::function<bool()>& ended) { videoWait_.Run(ended); }
    void AfterVideo(QObject& context, std::function<void()> work) {
        videoWait_.AfterVideo(context, std::move(work));
    }

    // The pictures decoded ahead of the reader.
    PicturePredictions& Predictions() { return predictions_; }
    // What each command, and the start, added to the text pane.
    CommandReplies& Replies() { return replies_; }
    // The keys that make the text larger and smaller.
    TextSizeKeys& TextSizes() { return *textSize_; }
    // The input line, for those who watch its keys.
    QWidget& CommandInput() { return *inputText; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Tests and benchmarks reach the controls and the game through it.
    friend class MainFormAccess;

    void inputTextKeyPress(char32_t key);
    void StartStory(std::optional<DialogTable> dialogs);
    void BuildControls();
    void KeepTextPaneLimits();

    ErrorReporter& errors_;
    PicturePredictions predictions_;
    PlayerCore player_;
    VideoWait videoWait_{*this};
    std::unique_ptr<AuthorMode> authorMode_;
    bool shownOnce_ = false;
    CommandReplies replies_;
    ScreenReader* screenReader_;
    TextSizeKeys* textSize_;
    CommandLineEdit* inputText;
    PicturePane* gameScreen;
    QPlainTextEdit* outputText;
    QSplitter* Splitter1;
};
