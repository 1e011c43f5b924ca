#pragma once

#include <QJsonObject>

#include <string>

// A message for the client: a JSON object, or a body already written (the
// diagnostics of a large story, put together from diagnostics written one by
// one). Converts to the object for whoever wants to look into it.
class OutgoingMessage {
  public:
    OutgoingMessage(QJsonObject object);  // NOLINT(google-explicit-constructor)
    static OutgoingMessage Written(std::string body);

    // The body as it goes over the wire: compact JSON, written once.
    const std::string& Body() const;
    operator QJsonObject() const;  // NOLINT(google-explicit-constructor)

  private:
    OutgoingMessage() = default;

    QJsonObject object_;
    mutable std::string body_;
    bool written_ = false;
    mutable bool bodyWritten_ = false;
};
