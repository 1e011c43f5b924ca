/*
 * Keeps an editor's text together with the byte offset at which each of its lines starts, and
 * converts between protocol positions and byte offsets. IndexLines rebuilds lineStarts_ from
 * scratch on construction and in SetText, while Replace patches only the part an edit touches.
 * Every line query reads that one sorted vector, whose first entry is always 0. Characters are
 * counted in UTF-8 bytes or UTF-16 units, and a byte that begins no valid sequence counts as one
 * of either.
 */
#include "check/lsp/text_document.h"

#include <algorithm>
#include <cstring>

#include "story/text_encoding.h"

namespace {

// UTF-16 code units of the sequence starting at a byte: two above U+FFFF, one
// for every other code point and for each byte that begins none.
std::size_t Utf16Units(std::string_view text, std::size_t at, std::size_t& length) {
    length = Utf8SequenceLength(text, at);
    // A byte that begins no valid sequence is stepped over alone, so every loop over the text
    // always advances.
    if (length == 0) {
        length = 1;
        return 1;
    }
    return length == 4 ? 2 : 1;
}

}  // namespace

TextDocument::TextDocument(std::string text) : text_(std::move(text)) {
    IndexLines();
}

void TextDocument::SetText(std::string text) {
    text_ = std::move(text);
    IndexLines();
}

void TextDocument::IndexLines() {
    lineStarts_.assign(1, 0);
    const char* data = text_.data();
    const std::size_t size = text_.size();
    for (std::size_t at = 0; at < size;) {
        const void* found = std::memchr(data + at, '\n', size - at);
        const std::size_t lineFeed =
            found == nullptr ? size : static_cast<const char*>(found) - data;
        // Lone CRs are rare; look for them only up to the next line feed.
        for (const char* cr = static_cast<const char*>(std::memchr(data + at, '\r', lineFeed - at));
             cr != nullptr;
             cr = static_cast<const char*>(
                 std::memchr(cr + 1, '\r', lineFeed - static_cast<std::size_t>(cr + 1 - data)))) {
            const auto next = static_cast<std::size_t>(cr - data) + 1;
            // A CR directly before an LF ends its line together with that LF, whose start is
            // pushed below; only a lone CR starts a line at the next byte. E.g. "a\rb\r\nc": the
            // CR at 1 pushes 2, the CR at 3 is followed by the LF at 4, so only 5 is pushed after
            // it. A CR as the last byte pushes size, an empty last line.
            const bool crLf = next == lineFeed && lineFeed < size;
            if (!crLf) {
                lineStarts_.push_back(next);
            }
        }
        // A final LF still pushes a start at size, so a text ending in a line end has an empty
        // last line.
        if (lineFeed == size) {
            break;
        }
        lineStarts_.push_back(lineFeed + 1);
        at = lineFeed + 1;
    }
}

std::size_t TextDocument::LineStart(std::size_t line) const {
    return line < lineStarts_.size() ? lineStarts_[line] : text_.size();
}

std::size_t ByteOrderMarkLength(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.substr(0, kMark.size()) == kMark ? kMark.size() : 0;
}

std::size_t TextDocument::LineOf(std::size_t offset) const {
    return static_cast<std::size_t>(
        std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin() - 1);
}

std::string_view TextDocument::Line(std::size_t line) const {
    if (line >= lineStarts_.size()) {
        return {};
    }
    const std::size_t begin = lineStarts_[line];
    std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] : text_.size();
    // LF is taken off first, then CR, so CR LF, a lone LF and a lone CR are all left out; end >
    // begin keeps an empty line from reading into the line before it.
    if (end > begin && text_[end - 1] == '\n') {
        --end;
    }
    if (end > begin && text_[end - 1] == '\r') {
        --end;
    }
    return std::string_view(text_).substr(begin, end - begin);
}

std::size_t TextDocument::OffsetOf(TextPosition position, PositionEncoding encoding) const {
    if (position.line >= lineStarts_.size()) {
        return text_.size();
    }
    const std::string_view line = Line(position.line);
    std::size_t at = 0;
    std::size_t units = 0;
    while (at < line.size()) {
        std::size_t length = 0;
        const std::size_t width = Utf16Units(line, at, length);
        const std::size_t step = encoding == PositionEncoding::Utf8 ? length : width;
        // Stops before a sequence that would pass the wanted character, so a position inside it
        // lands on its start. E.g. in UTF-16, line "a😀b" and character 2: "a" makes 1, the emoji
        // would make 3, so the offset is column 1.
        if (units + step > position.character) {
            break;
        }
        units += step;
        at += length;
    }
    return lineStarts_[position.line] + at;
}

std::size_t TextDocument::CharacterOf(std::size_t line, std::size_t byteColumn,
                                      PositionEncoding encoding) const {
    const std::string_view text = Line(line);
    byteColumn = std::min(byteColumn, text.size());
    if (encoding == PositionEncoding::Utf8) {
        return byteColumn;
    }
    std::size_t units = 0;
    // A column inside a sequence counts that whole sequence, as the loop steps by full sequence
    // lengths.
    for (std::size_t at = 0; at < byteColumn;) {
        std::size_t length = 0;
        units += Utf16Units(text, at, length);
        at += length;
    }
    return units;
}

void TextDocument::Replace(std::size_t begin, std::size_t end, std::string_view with) {
    begin = std::min(begin, text_.size());
    // Clamping end to at least begin makes a reversed range remove nothing and only insert.
    end = std::clamp(end, begin, text_.size());
    text_.replace(begin, end - begin, with);
    // Whether a line starts at an offset depends on the two bytes before and
    // at it: only the starts from begin to the end of the new bytes can
    // change; those after move with the text.
    const auto keptBefore = std::lower_bound(lineStarts_.begin() + 1, lineStarts_.end(), begin);
    const auto keptAfter = std::upper_bound(keptBefore, lineStarts_.end(), end);
    std::vector<std::size_t> starts;
    const std::size_t last = begin + with.size();
    // Offset 0 has no byte before it, hence the start at 1 or more. An offset starts a line after
    // an LF, or after a CR not followed by an LF. E.g. inserting "\r" at 3 before an existing "\n"
    // pushes nothing for offset 4.
    for (std::size_t at = std::max<std::size_t>(begin, 1); at <= last; ++at) {
        const char before = text_[at - 1];
        if (before == '\n' || (before == '\r' && (at == text_.size() || text_[at] != '\n'))) {
            starts.push_back(at);
        }
    }
    // Negative when the edit removes more bytes than it inserts.
    const auto moved =
        static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(end - begin);
    for (auto later = keptAfter; later != lineStarts_.end(); ++later) {
        *later = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*later) + moved);
    }
    // The new starts lie between begin and begin plus the inserted size, and every shifted start
    // lies beyond that, so inserting them here keeps the vector sorted.
    const auto at = lineStarts_.erase(keptBefore, keptAfter);
    lineStarts_.insert(at, starts.begin(), starts.end());
}
