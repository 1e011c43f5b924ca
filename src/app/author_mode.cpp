/*
 * Keeps a running story in step with its files while the author edits them. The two quiet file
 * watches call StoryChanged and PictureChanged. StoryReload replaces the story and restores the
 * reader's place, which it knows because the command interpreter reports each start and answer
 * through the ReaderMoves overrides. After each reload the picture watch is pointed at the picture
 * now on screen and the checker's findings are written out. While a video plays, both kinds of
 * change wait for it to end.
 */
#include "app/author_mode.h"

#include <exception>
#include <ostream>

#include "check/report.h"
#include "check/story_check.h"
#include "presentation/media_names.h"
#include "story/story_loader.h"

// The watches are declared last, so they are destroyed before reload_ and the other members their
// callbacks use.
AuthorMode::AuthorMode(QWidget& window, PlayerCore& player, Screen& screen, ErrorReporter& errors,
                       VideoWait& video, std::string storyFile, std::ostream& findings)
    : window_(window),
      game_(player.game),
      screen_(screen),
      commands_(player.commands),
      errors_(errors),
      video_(video),
      storyFile_(std::move(storyFile)),
      findings_(findings),
      reload_(player.game, screen, player.presenter),
      storyWatch_([this] { StoryChanged(); }),
      pictureWatch_([this] { PictureChanged(); }) {
    window_.setWindowTitle(window_.windowTitle() + QStringLiteral(" [watching]"));
    reload_.Started();
    // The destructor clears this registration, so the interpreter never calls a destroyed
    // AuthorMode.
    commands_.SetReaderMoves(this);
    storyWatch_.Watch(QString::fromStdString(kStoryFileName));
    WatchPictureOnScreen();
}

AuthorMode::~AuthorMode() {
    commands_.SetReaderMoves(nullptr);
}

// A start or an answer can show another picture, so the watch is pointed again after reload_
// records the move.
void AuthorMode::StartedAt(std::int32_t dialog) {
    reload_.StartedAt(dialog);
    WatchPictureOnScreen();
}

void AuthorMode::Answered(std::int32_t from, int answer) {
    reload_.Answered(from, answer);
    WatchPictureOnScreen();
}

bool AuthorMode::PutOffDuringVideo(bool& pending, void (AuthorMode::*change)()) {
    if (!video_.Running()) {
        return false;
    }
    // The flag lets only one deferred call be queued however many changes arrive during one video;
    // the callback clears it before running the change again.
    if (!pending) {
        pending = true;
        video_.AfterVideo(storyWatch_, [this, &pending, change] {
            pending = false;
            (this->*change)();
        });
    }
    return true;
}

void AuthorMode::StoryChanged() {
    if (PutOffDuringVideo(storyChangePending_, &AuthorMode::StoryChanged)) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    // began is taken before the reload, painted after the repaint, and the findings time runs from
    // painted to the end of WriteFindings.
    const Clock::time_point began = Clock::now();
    try {
        // A reload that returns false leaves the marks and the count untouched.
        if (!reload_.Reload()) {
            return;
        }
        window_.repaint();
    } catch (...) {
        // After a reported exception the steps below still run, so the former story is dropped,
        // the watch is reset, findings are written and the count grows.
        errors_.ReportCurrentException();
    }
    const Clock::time_point painted = Clock::now();
    reload_.ForgetFormerStory();
    WatchPictureOnScreen();
    WriteFindings();
    marks_ = {began, painted, Clock::now() - painted};
    ++reloadCount_;
}

void AuthorMode::PictureChanged() {
    if (PutOffDuringVideo(pictureChangePending_, &AuthorMode::PictureChanged)) {
        return;
    }
    // A picture file that is missing for the moment is skipped; its next change loads it.
    if (!MediaFileExists("pictures", game_.lastImage)) {
        return;
    }
    try {
        screen_.LoadPicture(MediaPath("pictures", game_.lastImage));
    } catch (...) {
        errors_.ReportCurrentException();
    }
}

void AuthorMode::WatchPictureOnScreen() {
    // An empty or unsafe name hands the watch an empty path instead of a path built from that
    // name.
    pictureWatch_.Watch(game_.lastImage.empty() || !IsSafeMediaName(game_.lastImage)
                            ? QString()
                            : QString::fromStdString(MediaPath("pictures", game_.lastImage)));
}

void AuthorMode::WriteFindings() {
    try {
        const StoryCheck check = CheckStory(".", CheckOptions{});
        WriteTextReport(check.findings, storyFile_, findings_);
        findings_.flush();
    } catch (const std::exception&) {
        // The file went again since the reload; the next reload reports.
    }
}
