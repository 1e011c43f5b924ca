/*
 * Holds an outgoing message either as a JSON object serialised on demand or as a written body
 * parsed on demand, so each form is produced only when asked for.
 */
#include "check/lsp/outgoing_message.h"

#include <QByteArray>
#include <QJsonDocument>

OutgoingMessage::OutgoingMessage(QJsonObject object) : object_(std::move(object)) {}

OutgoingMessage OutgoingMessage::Written(std::string body) {
    OutgoingMessage message;
    message.body_ = std::move(body);
    message.written_ = true;
    message.bodyWritten_ = true;
    return message;
}

// Serialised once and cached in the mutable body_, so repeated calls reuse it.
const std::string& OutgoingMessage::Body() const {
    if (!bodyWritten_) {
        body_ = QJsonDocument(object_).toJson(QJsonDocument::Compact).toStdString();
        bodyWritten_ = true;
    }
    return body_;
}

OutgoingMessage::operator QJsonObject() const {
    if (!written_) {
        return object_;
    }
    // fromRawData wraps body_ without copying it, for this parse only.
    return QJsonDocument::fromJson(
               QByteArray::fromRawData(body_.data(), static_cast<qsizetype>(body_.size())))
        .object();
}
