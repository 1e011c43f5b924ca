#pragma once

#include <QApplication>

#include "app/error_box.h"

// The application object; an exception that escapes any event handler ends
// in the error box instead of crossing the event loop.
class QuillmereApplication : public QApplication {
  public:
    QuillmereApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    void SetErrorReporter(ErrorReporter* errors) { errors_ = errors; }
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    ErrorReporter* errors_ = nullptr;
};
