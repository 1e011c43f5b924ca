#include "text_conversion.h"

namespace {

// Length of the valid UTF-8 sequence at pos, or 0 when there is none.
std::size_t ValidSequenceLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xBF;
        if (next < min || next > max) {
            return 0;
        }
    }
    return length;
}

}  // namespace

QString ToDisplayText(std::string_view utf8) {
    std::string valid;
    valid.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = ValidSequenceLength(utf8, pos);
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
