// Runs the whole player from the working directory's story and drives it
// from inside: "abort" picks the first answer, which must raise an error
// box, and answers Abort; "exit" types the exit command. Exit code 3 means
// the window was destroyed by Abort, 4 that nothing happened in time.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "app/main_form.h"
#include "app/main_form_access.h"
#include "app/player.h"
#include "platform/child_music_device.h"

namespace {

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const int key = c == '\r' ? Qt::Key_Return : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

void AnswerAbortWhenAsked() {
    QTimer::singleShot(20, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            AnswerAbortWhenAsked();
            return;
        }
        box->button(QMessageBox::Abort)->click();
    });
}

}  // namespace

int main(int argc, char** argv) {
    const bool abort = argc > 1 && std::strcmp(argv[1], "abort") == 0;
    ChildMusicDevice musicDevice(MUSIC_PROGRAM);
    return RunPlayer(1, argv, musicDevice, [abort](TmainForm& form) {
        QTimer::singleShot(10000, [] { std::_Exit(4); });
        if (abort) {
            QObject::connect(&form, &QObject::destroyed, [] { std::_Exit(3); });
            AnswerAbortWhenAsked();
        }
        QTimer::singleShot(0, &form, [&form, abort] {
            Type(&MainFormAccess(form).CommandInput(),
                 abort ? QStringLiteral("1\r") : QStringLiteral("exit\r"));
        });
    });
}
