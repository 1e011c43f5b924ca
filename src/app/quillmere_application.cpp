/*
 * Catches every exception thrown during event delivery and hands it to the error reporter once one
 * is set.
 */
#include "app/quillmere_application.h"

bool QuillmereApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (errors_ == nullptr) {
            // Before a reporter is set, the exception propagates as it would without this
            // override.
            throw;
        }
        errors_->ReportCurrentException();
        return false;
    }
}
