#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    bool closeAsked_ = false;
};
