#include "check/lsp/outgoing_message.h"

#include <QByteArray>
#include <QJsonDocument>

OutgoingMessage::OutgoingMessage(QJsonObject object) : object_(std::move(object)) {}

OutgoingMessage OutgoingMessage::Written(std::string body) {
    OutgoingMessage message;
    message.body_ = std::move(body);
    message.written_ = true;
    return message;
}

std::string OutgoingMessage::Body() const {
    if (written_) {
        return body_;
    }
    return QJsonDocument(object_).toJson(QJsonDocument::Compact).toStdString();
}

OutgoingMessage::operator QJsonObject() const {
    if (!written_) {
        return object_;
    }
    return QJsonDocument::fromJson(
               QByteArray::fromRawData(body_.data(), static_cast<qsizetype>(body_.size())))
        .object();
}
