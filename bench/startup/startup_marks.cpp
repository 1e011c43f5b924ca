/*
 * Prints timing marks on standard output and ends the Qt event loop once the watched widgets have
 * painted. StartupMark writes the wall mark through StartupMarkAt, then a cpu line with the
 * calling thread's processor time, flushing each line so none is lost if the process ends early.
 * QuitAfterFirstPaint creates a FirstPaintWatch parented to qApp, which filters paint events, and
 * arms a watchdog.
 */
#include "startup_marks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// Counted from the QuitAfterFirstPaint call; past it the process ends with exit code 3.
constexpr int kWatchdogMs = 10000;

class FirstPaintWatch : public QObject {
  public:
    FirstPaintWatch(std::initializer_list<QWidget*> watched, std::function<bool()> ready)
        : QObject(qApp),
          watched_(watched),
          painted_(watched_.size(), false),
          ready_(std::move(ready)) {
        for (QWidget* widget : watched_) {
            widget->installEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Paints seen while ready() is false never count, so such a widget must paint again; once
        // quitting_ is set, later paints schedule no second quit.
        if (event->type() != QEvent::Paint || quitting_ || !ready_()) {
            return false;
        }
        bool all = true;
        for (std::size_t i = 0; i < watched_.size(); ++i) {
            if (watched_[i] == object) {
                painted_[i] = true;
            }
            // With two widgets, the viewport's paint sets only painted_[0], and all stays false
            // until the other widget paints too.
            all = all && painted_[i];
        }
        if (all) {
            quitting_ = true;
            // The filter runs before the widget paints; the zero timer fires
            // once the whole paint cycle is done.
            QTimer::singleShot(0, qApp, [] {
                StartupMark("painted");
                QCoreApplication::quit();
            });
        }
        // Returning false lets every paint reach its widget.
        return false;
    }

  private:
    std::vector<QWidget*> watched_;
    std::vector<bool> painted_;
    std::function<bool()> ready_;
    bool quitting_ = false;
};

}  // namespace

void StartupMark(const char* name) {
    StartupMarkAt(name, std::chrono::steady_clock::now());
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    std::printf("cpu %s %lld\n", name,
                static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
    std::fflush(stdout);
}

void StartupMarkAt(const char* name, std::chrono::steady_clock::time_point when) {
    std::printf("mark %s %lld\n", name,
                static_cast<long long>(std::chrono::nanoseconds(when.time_since_epoch()).count()));
    std::fflush(stdout);
}

void QuitAfterFirstPaint(std::initializer_list<QWidget*> watched, std::function<bool()> ready) {
    // Owned by qApp through its parent, so it lives as long as the application.
    new FirstPaintWatch(watched, std::move(ready));
    QTimer::singleShot(kWatchdogMs, qApp, [] {
        std::fputs("no first paint within the time limit\n", stderr);
        // _Exit skips destructors and stdio flushing; earlier marks were already flushed.
        std::_Exit(3);
    });
}
