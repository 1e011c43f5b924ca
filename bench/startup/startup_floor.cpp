// The floor for the player's start-up: a bare Qt Widgets window with the same
// four widgets at the same sizes, quitting right after its first paint. Prints
// the same marks as startup_probe.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include "startup_marks.h"

int main(int argc, char** argv) {
    StartupMark("main");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);

    QWidget window;
    window.resize(640, 646);
    auto* pane = new QWidget;
    auto* text = new QPlainTextEdit;
    auto* input = new QLineEdit;
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(pane);
    splitter->addWidget(text);
    splitter->setHandleWidth(6);
    splitter->setSizes({400, 215});
    input->setFixedHeight(25);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(input, 0);

    window.show();
    StartupMark("shown");
    QuitAfterFirstPaint({text->viewport(), pane}, [] { return true; });
    QApplication::exec();
    StartupMark("ended");
    return 0;
}
