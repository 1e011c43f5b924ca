#pragma once

#include <QObject>
#include <QWidget>

// Keeps typing for the command line: a printable key or Enter pressed while
// the text pane has the focus goes to the command line, and the focus with
// it. Selecting, copying (Ctrl+C) and scrolling keys stay with the pane.
class TypingRedirect : public QObject {
    Q_OBJECT
  public:
    TypingRedirect(QWidget& pane, QWidget& commandLine);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& pane_;
    QWidget& commandLine_;
};
