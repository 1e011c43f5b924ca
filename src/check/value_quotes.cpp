#include "check/value_quotes.h"

#include <vector>

#include "story/ini_document.h"

namespace {

// Bytes of letters: ASCII letters and every byte of a multi-byte UTF-8
// character, so that "l'été" counts as one word.
bool IsLetterByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || byte >= 0x80;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<std::string> TextMangledByQuotes(std::string_view storedValue) {
    const std::string_view inner = UnquotedIniValue(storedValue);
    if (inner.size() == storedValue.size()) {
        return std::nullopt;
    }
    const char quote = storedValue.front();
    std::vector<std::size_t> quotes;
    for (std::size_t at = 0; at < inner.size(); ++at) {
        const bool inWord = quote == '\'' && at > 0 && at + 1 < inner.size() &&
                            IsLetterByte(inner[at - 1]) && IsLetterByte(inner[at + 1]);
        if (inner[at] == quote && !inWord) {
            quotes.push_back(at);
        }
    }
    if (quotes.empty()) {
        return std::nullopt;
    }
    // Inner quotes that pair up, the first opening and the last closing, are
    // a quotation inside the text, which the outer pair encloses as meant:
    // "A notice: "Closed"" shows A notice: "Closed". Otherwise the outer
    // quotes belonged to two quotations of their own.
    const std::size_t first = quotes.front();
    const std::size_t last = quotes.back();
    const bool firstCloses = first > 0 && !IsBlank(inner[first - 1]);
    const bool lastOpens = last + 1 < inner.size() && !IsBlank(inner[last + 1]) &&
                           (last == 0 || IsBlank(inner[last - 1]));
    if (quotes.size() % 2 == 0 && !firstCloses && !lastOpens) {
        return std::nullopt;
    }
    return std::string(inner);
}
