#include "app/screen_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <utility>

namespace {

constexpr const char* kPicturePaneClass = "PicturePane";
constexpr const char* kNotificationName = "quillmereReply";

// A plain widget is a "filler" to a screen reader: the picture pane is an
// image, and the replies' widget a notification.
QAccessibleInterface* AccessibleRoles(const QString& className, QObject* object) {
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String(kPicturePaneClass)) {
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    }
    if (object->objectName() == QLatin1String(kNotificationName)) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    return nullptr;
}

constexpr const char* kStoryPaneName = "quillmereStory";

// What the story pane says while it has not the focus: its text changing, its
// caret and its scroll bar moving. A screen reader does not speak these (the
// replies are spoken as notifications), but it still has to look at each of
// them, a dozen for every dialog, before it comes to the notification; they
// are not sent.
bool IsUnfocusedStoryPaneChange(const QAccessibleEvent& event) {
    switch (event.type()) {
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::TextUpdated:
        case QAccessible::TextCaretMoved:
        case QAccessible::ValueChanged:
            break;
        default:
            return false;
    }
    for (QObject* object = event.object(); object != nullptr; object = object->parent()) {
        if (object->objectName() == QLatin1String(kStoryPaneName)) {
            return !static_cast<QWidget*>(object)->hasFocus();
        }
    }
    return false;
}

// The notification is hidden only to be shown again for the next reply: a
// screen reader speaks it when it shows and has nothing to do when it hides.
bool IsNotificationHidden(const QAccessibleEvent& event) {
    return event.type() == QAccessible::ObjectHide && event.object() != nullptr &&
           event.object()->objectName() == QLatin1String(kNotificationName);
}

// A control named before its window was ever shown (the buttons of a box
// being built): a screen reader learns the name when the window shows, and
// would otherwise look at each such change before the window's own news.
bool IsNamedBeforeItsWindowShows(const QAccessibleEvent& event) {
    if (event.type() != QAccessible::NameChanged || event.object() == nullptr ||
        !event.object()->isWidgetType()) {
        return false;
    }
    const QWidget* window = static_cast<QWidget*>(event.object())->window();
    return !window->isVisible() && !window->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// A box of the player's showing: a screen reader presents it, message and
// all, when it is activated, which follows; its showing alone would keep the
// screen reader from that first.
bool IsBoxShowing(const QAccessibleEvent& event) {
    return event.type() == QAccessible::ObjectShow &&
           qobject_cast<QMessageBox*>(event.object()) != nullptr;
}

QAccessible::UpdateHandler handlerBefore = nullptr;

void SendAccessibilityUpdate(QAccessibleEvent* event) {
    if (IsUnfocusedStoryPaneChange(*event) || IsNotificationHidden(*event) ||
        IsNamedBeforeItsWindowShows(*event) || IsBoxShowing(*event)) {
        return;
    }
    // Without a handler of its own, Qt hands the event to the screen reader.
    QAccessible::installUpdateHandler(handlerBefore);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(SendAccessibilityUpdate);
}

}  // namespace

ScreenReader::ScreenReader(QLineEdit& input, QPlainTextEdit& textPane, QWidget& picturePane,
                           QSplitter& splitter)
    : QObject(&input), input_(input), picturePane_(picturePane) {
    // Factories stay installed for the process; one is enough for every
    // window.
    static const bool rolesInstalled = [] {
        QAccessible::installFactory(AccessibleRoles);
        handlerBefore = QAccessible::installUpdateHandler(SendAccessibilityUpdate);
        return true;
    }();
    (void)rolesInstalled;

    input.setAccessibleName(QStringLiteral("Command"));
    textPane.setAccessibleName(QStringLiteral("Story"));
    textPane.setObjectName(QLatin1String(kStoryPaneName));
    picturePane.setAccessibleName(QStringLiteral("Picture"));
    splitter.setAccessibleName(QStringLiteral("Picture and story"));
    if (QSplitterHandle* handle = splitter.handle(1)) {
        handle->setAccessibleName(QStringLiteral("Story height"));
    }

    notification_ = new QWidget(input.window());
    notification_->setObjectName(QLatin1String(kNotificationName));
    notification_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notification_->setGeometry(0, 0, 1, 1);
    notification_->hide();
    input.installEventFilter(this);
}

void ScreenReader::Announce(const QString& reply) {
    if (!focusSeen_) {
        waiting_ = reply;
        return;
    }
    SpeakNow(reply);
}

void ScreenReader::PictureShown(const QString& path) {
    picturePane_.setAccessibleDescription(QFileInfo(path).fileName());
}

bool ScreenReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &input_ && event->type() == QEvent::FocusIn && !focusSeen_ &&
        input_.window()->isActiveWindow()) {
        focusSeen_ = true;
        // Once the focus has been announced, which follows this event.
        QTimer::singleShot(0, this, [this] {
            if (!waiting_.isEmpty()) {
                SpeakNow(std::exchange(waiting_, QString()));
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

void ScreenReader::SpeakNow(const QString& reply) {
    notification_->hide();
    notification_->setAccessibleDescription(reply);
    notification_->show();
}
