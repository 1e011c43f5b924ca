/*
 * Turns text into the form the window displays: bytes of invalid UTF-8 become "?", and each pane
 * entry has every line break made into one LF.
 */
#include "check/play/shown_text.h"

#include <algorithm>

#include "story/text_encoding.h"

std::string ShownText(std::string_view utf8) {
    return WithInvalidUtf8Shown(utf8);
}

void AppendShownEntry(std::string& pane, std::string_view entry) {
    pane.reserve(pane.size() + entry.size() + 1);
    // Only CR is searched for: a lone LF passes through inside the piece. Each CR, or CR LF,
    // becomes one LF, so "a\r\nb" appends "a\nb\n".
    for (std::size_t pos = 0;;) {
        const std::size_t lineEnd = std::min(entry.find('\r', pos), entry.size());
        AppendWithInvalidUtf8Shown(pane, entry.substr(pos, lineEnd - pos));
        if (lineEnd == entry.size()) {
            break;
        }
        pane += '\n';
        pos = lineEnd + (lineEnd + 1 < entry.size() && entry[lineEnd + 1] == '\n' ? 2 : 1);
    }
    // Every entry ends with its own LF, so even an empty entry adds an empty line.
    pane += '\n';
}
