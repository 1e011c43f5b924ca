#include "check/play/shown_text.h"

#include "story/text_encoding.h"

std::string ShownText(std::string_view utf8) {
    return WithInvalidUtf8Shown(utf8);
}

void AppendShownEntry(std::string& pane, std::string_view entry) {
    pane.reserve(pane.size() + entry.size() + 1);
    for (std::size_t pos = 0; pos < entry.size();) {
        const char c = entry[pos];
        if (c == '\r') {
            pane += '\n';
            pos += pos + 1 < entry.size() && entry[pos + 1] == '\n' ? 2 : 1;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            pane += c;
            ++pos;
        } else if (const std::size_t length = Utf8SequenceLength(entry, pos); length == 0) {
            pane += '?';
            ++pos;
        } else {
            pane.append(entry.substr(pos, length));
            pos += length;
        }
    }
    pane += '\n';
}
