/*
 * Keeps the text size as one clamped pixel value and binds window-wide shortcuts that step it.
 * Each shortcut computes a new TextSize from current_. Apply then writes that size into both fonts
 * and into the input line's height.
 */
#include "app/text_size.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <algorithm>

// The clamp keeps Larger and Smaller in range: at 64 px, Larger asks for 66 and gets 64 again, and
// at 16, Smaller gives 16.
TextSize::TextSize(int textPanePx) : textPanePx_(std::clamp(textPanePx, kDesignPx, kLargestPx)) {}

TextSizeKeys::TextSizeKeys(QWidget& window, QPlainTextEdit& textPane, QLineEdit& input,
                           TextSize start)
    : QObject(&window), textPane_(textPane), input_(input), current_(start) {
    // Ctrl and plus is Ctrl, Shift and = on many keyboards, and Ctrl and = on
    // the rest; the keypad's keys count too.
    const auto bind = [&](Qt::KeyboardModifiers modifiers, Qt::Key key, auto change) {
        // Each binding is made twice, with and without KeypadModifier, so the keypad's keys match
        // too; the five binds give ten shortcuts.
        for (const Qt::KeyboardModifiers keypad :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            auto* shortcut =
                new QShortcut(QKeySequence(QKeyCombination(modifiers | keypad, key)), &window);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this,
                    [this, change] { Apply(change(current_)); });
        }
    };
    const auto larger = [](TextSize size) { return size.Larger(); };
    const auto smaller = [](TextSize size) { return size.Smaller(); };
    const auto design = [](TextSize) { return TextSize(); };
    bind(Qt::ControlModifier, Qt::Key_Plus, larger);
    bind(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Plus, larger);
    bind(Qt::ControlModifier, Qt::Key_Equal, larger);
    bind(Qt::ControlModifier, Qt::Key_Minus, smaller);
    bind(Qt::ControlModifier, Qt::Key_0, design);
    // A start equal to the design size is not applied, which leaves the widgets' fonts and input
    // height as they were made.
    if (start != TextSize()) {
        Apply(start);
    }
}

void TextSizeKeys::Apply(TextSize size) {
    current_ = size;
    QFont paneFont = textPane_.font();
    paneFont.setPixelSize(size.TextPanePx());
    textPane_.setFont(paneFont);
    QFont inputFont = input_.font();
    inputFont.setPixelSize(size.InputPx());
    input_.setFont(inputFont);
    // Example: at 20 px the input font is 19 px and the input line is 29 px high.
    input_.setFixedHeight(size.InputHeight());
}
