#include "check/play/shown_text.h"

#include "story/text_encoding.h"

std::string ShownText(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, pos);
        if (length == 0) {
            shown += '?';
            ++pos;
        } else {
            shown.append(utf8.substr(pos, length));
            pos += length;
        }
    }
    return shown;
}

void AppendShownEntry(std::string& pane, std::string_view entry) {
    const std::string shown = ShownText(entry);
    pane.reserve(pane.size() + shown.size() + 1);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (shown[k] == '\r') {
            pane += '\n';
            if (k + 1 < shown.size() && shown[k + 1] == '\n') {
                ++k;
            }
        } else {
            pane += shown[k];
        }
    }
    pane += '\n';
}
