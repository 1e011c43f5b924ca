#include "app/text_conversion.h"

#include "story/text_encoding.h"

QString ToDisplayText(std::string_view utf8) {
    std::string valid;
    valid.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, pos);
        if (length == 0) {
            valid += '?';
            ++pos;
        } else {
            valid.append(utf8.substr(pos, length));
            pos += length;
        }
    }
    return QString::fromUtf8(valid.data(), static_cast<qsizetype>(valid.size()));
}

std::string FromDisplayText(const QString& text) {
    return text.toStdString();
}
