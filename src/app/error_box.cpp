/*
 * Builds and shows the critical-error box, and lets ErrorReporter route messages and caught
 * exceptions to it. ErrorBoxText adds a full stop and the OK/Abort advice. Report hands the title
 * and text to the asker; an Abort answer sets aborting_ before calling abortProgram_, so any
 * report after that shows nothing.
 */
#include "app/error_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "app/text_conversion.h"

std::string ErrorBoxText(std::string message) {
    // An empty message also gets a full stop, so the box then reads "." followed by the advice.
    if (message.empty() || message.back() != '.') {
        message += '.';
    }
    return message +
           "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the "
           "program.";
}

QString ErrorBoxTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

ErrorAnswer AskErrorBox(const QString& title, const std::string& text) {
    QString shown = ToDisplayText(text);
    // The text is kept with CR LF; it is changed to LF here for the box.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, title, shown);
    // The message may quote the story (a file name): markup in it is text,
    // never a link to follow.
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.addButton(QMessageBox::Abort);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    // Closing the box without a button leaves clickedButton null, and that counts as OK.
    return box.clickedButton() == ok || box.clickedButton() == nullptr ? ErrorAnswer::Ok
                                                                       : ErrorAnswer::Abort;
}

ErrorReporter::ErrorReporter(std::function<void()> abortProgram, Asker asker)
    : abortProgram_(std::move(abortProgram)), asker_(std::move(asker)) {}

void ErrorReporter::Report(const std::string& message) {
    if (aborting_) {
        return;
    }
    if (asker_(ErrorBoxTitle(), ErrorBoxText(message)) == ErrorAnswer::Abort) {
        aborting_ = true;
        abortProgram_();
    }
}

void ErrorReporter::ReportCurrentException() {
    try {
        // Rethrows the exception being handled; with none active, a bare throw calls
        // std::terminate.
        throw;
    } catch (const std::exception& error) {
        Report(error.what());
    } catch (...) {
        Report("Unknown error");
    }
}
