/*
 * Waits in a nested event loop that a 10 ms timer ends once ended() returns true. An
 * application-wide event filter meanwhile drops input and holds back the window's close. Work
 * given to AfterVideo during the wait is posted after the loop returns, followed by any close that
 * was held back.
 */
#include "app/video_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int kPollMilliseconds = 10;

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

void VideoWait::Run(const std::function<bool()>& ended) {
    // A video that has already ended returns at once, with no loop, no filter and no close
    // handling.
    if (ended()) {
        return;
    }
    // The reset keeps a close asked during an earlier wait from being carried out again.
    closeAsked_ = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMilliseconds);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ended()) {
            loop.quit();
        }
    });
    QCoreApplication::instance()->installEventFilter(this);
    running_ = true;
    poll.start();
    loop.exec();
    running_ = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // The exchange empties the list before posting. Entries whose context was destroyed show a
    // null QPointer and are skipped.
    for (auto& [context, work] : std::exchange(afterVideo_, {})) {
        if (context) {
            QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
        }
    }
    if (closeAsked_) {
        // The close is queued, so it runs after Run has returned and after the deferred work
        // already posted.
        QMetaObject::invokeMethod(&window_, &QWidget::close, Qt::QueuedConnection);
    }
}

void VideoWait::AfterVideo(QObject& context, std::function<void()> work) {
    if (running_) {
        afterVideo_.emplace_back(&context, std::move(work));
    } else {
        QMetaObject::invokeMethod(&context, std::move(work), Qt::QueuedConnection);
    }
}

bool VideoWait::eventFilter(QObject* watched, QEvent* event) {
    // A close may arrive at the widget or at its QWindow handle, so both are caught; ignoring the
    // event keeps the window open.
    if (event->type() == QEvent::Close &&
        (watched == &window_ || watched == window_.windowHandle())) {
        closeAsked_ = true;
        event->ignore();
        return true;
    }
    // Returning true drops the input event for every object in the application, while other events
    // pass through.
    return IsInput(event->type());
}
