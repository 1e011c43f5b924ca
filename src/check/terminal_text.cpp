#include "check/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include "story/text_encoding.h"

namespace {

char32_t CodePoint(std::string_view sequence) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(sequence[k]) & 0xFF; };
    switch (sequence.size()) {
        case 1:
            return byte(0);
        case 2:
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        default:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                   (byte(3) & 0x3F);
    }
}

// The characters a terminal acts on, or that make it show text other than
// in the order it stands.
bool IsShownAsCodePoint(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendCodePoint(std::string& out, char32_t c) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "<U+%04X>", static_cast<unsigned>(c));
    out += shown;
}

}  // namespace

std::string TerminalText(std::string_view text, LineFeeds lineFeeds) {
    std::string shown;
    AppendTerminalText(shown, text, lineFeeds);
    return shown;
}

void AppendTerminalText(std::string& shown, std::string_view text, LineFeeds lineFeeds) {
    // Most of what the tools print is printable ASCII, which stays as it is.
    const auto printable = [](char c) { return c >= 0x20 && c < 0x7F; };
    if (std::all_of(text.begin(), text.end(), printable)) {
        shown += text;
        return;
    }
    shown.reserve(shown.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte >= 0x20 && byte < 0x7F) || (byte == '\n' && lineFeeds == LineFeeds::Kept)) {
            shown += static_cast<char>(byte);
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            shown += '?';
            ++at;
            continue;
        }
        const std::string_view sequence = text.substr(at, length);
        if (const char32_t c = CodePoint(sequence); IsShownAsCodePoint(c)) {
            AppendCodePoint(shown, c);
        } else {
            shown += sequence;
        }
        at += length;
    }
}
