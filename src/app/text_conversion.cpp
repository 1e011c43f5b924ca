/*
 * Converts between UTF-8 std::string and QString, passing bytes through WithInvalidUtf8Shown
 * before decoding.
 */
#include "app/text_conversion.h"

#include "story/text_encoding.h"

QString ToDisplayText(std::string_view utf8) {
    const std::string valid = WithInvalidUtf8Shown(utf8);
    return QString::fromUtf8(valid.data(), static_cast<qsizetype>(valid.size()));
}

std::string FromDisplayText(const QString& text) {
    return text.toStdString();
}
