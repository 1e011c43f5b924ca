/*
 * Connects a speaker to the window's replies and error boxes, or notes in the window that speech
 * is missing.
 */
#include "app/read_aloud.h"

#include "app/main_form.h"
#include "app/text_conversion.h"

ReadAloud::ReadAloud(TmainForm& window) {
    QString whyNot;
    speaker_ = QtSpeaker::Open(whyNot);
    // Without a speaker no voicing is made, so ReadError later does nothing.
    if (!speaker_) {
        window.AppendEntry("Speech is not available (" + FromDisplayText(whyNot) +
                           "); the story goes on silent.");
        return;
    }
    voicing_ = std::make_unique<SelfVoicing>(*speaker_);
    voicing_->StopOnKeysOf(window.CommandInput());
    window.Replies().Listen([this](const QString& reply) { voicing_->Read(reply); });
}

void ReadAloud::ReadError(const std::string& boxText) {
    if (voicing_) {
        // CRLF line ends are turned into plain newlines before the box text is read.
        voicing_->Read(
            ToDisplayText(boxText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}
