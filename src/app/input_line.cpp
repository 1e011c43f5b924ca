/*
 * Hands Enter, and each key that types a printable character, to onCharacter before the line edit
 * sees it; Enter stops there as character 13.
 */
#include "app/input_line.h"

#include <QKeyEvent>

void CommandLineEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        event->accept();
        if (onCharacter) {
            onCharacter(13);
        }
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() && onCharacter) {
        // Only the first code point of the key's text is passed on. toUcs4 joins a surrogate pair
        // into one value.
        onCharacter(text.toUcs4().value(0));
    }
    QLineEdit::keyPressEvent(event);
}
