/*
 * Redirects typing from a pane to the command line with an event filter on the pane; IsTyping
 * decides which key presses count as typing.
 */
#include "app/typing_redirect.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

bool IsTyping(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        return true;
    }
    // Shift is allowed, so capitals and shifted symbols count as typing; Ctrl, Alt or Meta make a
    // command that stays with the pane.
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return (key.modifiers() & commands) == 0 && !key.text().isEmpty() &&
           key.text().front().isPrint();
}

}  // namespace

TypingRedirect::TypingRedirect(QWidget& pane, QWidget& commandLine)
    : QObject(&pane), pane_(pane), commandLine_(commandLine) {
    pane_.installEventFilter(this);
}

bool TypingRedirect::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &pane_ || event->type() != QEvent::KeyPress ||
        !IsTyping(static_cast<const QKeyEvent&>(*event))) {
        return false;
    }
    // The focus moves before the same event is delivered, so the first key is not lost; returning
    // true keeps the pane from handling it too.
    commandLine_.setFocus(Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&commandLine_, event);
    return true;
}
