// The floor for the player's start-up: a bare Qt Widgets window with the same
// four widgets at the same sizes, with the same fonts and the same settings
// that cost something to set up (a text pane with its vertical scroll bar
// always on, read-only, wrapping at its width; the input line's fixed
// height), quitting right after its first paint. It shows no story: no text,
// no picture, no music. Prints the same marks as startup_probe.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>
#include <limits>

#include "app/window_fonts.h"
#include "startup_marks.h"

int main(int argc, char** argv) {
    StartupMark("main");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillmere v1.0"));
    window.resize(640, 646);
    window.setMinimumSize(640, 400);
    auto* input = new QLineEdit(&window);
    auto* pane = new QWidget;
    auto* text = new QPlainTextEdit;
    auto* splitter = new QSplitter(Qt::Vertical, &window);

    input->setFont(CourierNew(15));
    input->setFixedHeight(25);
    input->setMaxLength(std::numeric_limits<int>::max());

    text->setFont(CourierNew(16));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setFocusPolicy(Qt::ClickFocus);
    QPalette textColours = text->palette();
    textColours.setColor(QPalette::Text, Qt::black);
    text->setPalette(textColours);
    QPalette inputColours = input->palette();
    inputColours.setColor(QPalette::Text, Qt::black);
    input->setPalette(inputColours);

    splitter->addWidget(pane);
    splitter->addWidget(text);
    splitter->setHandleWidth(6);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({400, 215});
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(input, 0);
    input->setFocus();

    window.show();
    StartupMark("shown");
    QuitAfterFirstPaint({text->viewport(), pane}, [] { return true; });
    QApplication::exec();
    StartupMark("ended");
    return 0;
}
