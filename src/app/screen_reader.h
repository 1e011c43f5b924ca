#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QWidget;

// What a screen reader needs of the window: names and roles for its
// controls, and the replies to the reader's commands spoken while the focus
// stays in the input line.
//
// Orca, the screen reader of Linux desktops, does not speak text added to a
// control that has not the focus, and Qt 6.4 has no announcements. What Orca
// does speak, once, is a notification that appears: so each reply becomes
// the description of a notification, an invisible child of the window that
// is shown again for it.
class ScreenReader : public QObject {
    Q_OBJECT
  public:
    ScreenReader(QLineEdit& input, QPlainTextEdit& textPane, QWidget& picturePane,
                 QSplitter& splitter);

    // Speaks the reply now, or, before the window first has the focus in its
    // input line, as soon as it has: a screen reader first says where the
    // focus is and would cut the reply short.
    void Announce(const QString& reply);
    // The picture pane's description: the file name of the picture shown.
    void PictureShown(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SpeakNow(const QString& reply);

    QLineEdit& input_;
    QWidget& picturePane_;
    QWidget* notification_;
    bool focusSeen_ = false;
    QString waiting_;
};
