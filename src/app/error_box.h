#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

enum class ErrorAnswer { Ok, Abort };

// The error box's text for an error message, lines joined by CR LF.
std::string ErrorBoxText(std::string message);

QString ErrorBoxTitle();

// Shows the modal error box with an error icon and the buttons OK (the
// default, also Escape and the close box) and Abort.
ErrorAnswer AskErrorBox(const QString& title, const std::string& text);

// Reports errors that reach the shell. After OK the program goes on; after
// Abort it ends at once, and no further box is shown.
class ErrorReporter {
  public:
    using Asker = std::function<ErrorAnswer(const QString& title, const std::string& text)>;

    explicit ErrorReporter(std::function<void()> abortProgram, Asker asker = AskErrorBox);

    void Report(const std::string& message);
    // Reports the exception being handled; call it from a catch block.
    void ReportCurrentException();

  private:
    std::function<void()> abortProgram_;
    Asker asker_;
    bool aborting_ = false;
};
