#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

// Waits for the program that plays a video while the window stays alive: the
// event loop keeps turning, so the window repaints and answers the window
// manager, but what the reader types or clicks meanwhile is dropped, not
// queued, and a close asked meanwhile is carried out once the video has ended.
class VideoWait : public QObject {
    Q_OBJECT
  public:
    explicit VideoWait(QWidget& window) : window_(window) {}

    // Returns once ended() says so; ended() is asked every few milliseconds.
    void Run(const std::function<bool()>& ended);

    // Whether a video is being waited for.
    bool Running() const { return running_; }
    // Work that must not run inside a video's presentation (a reload of the
    // story): it runs from the event loop once the presentation is over, if
    // context still exists.
    void AfterVideo(QObject& context, std::function<void()> work);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    bool running_ = false;
    bool closeAsked_ = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterVideo_;
};
