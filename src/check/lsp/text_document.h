#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How a client counts the characters of a position: in UTF-8 bytes or in
// UTF-16 code units (the protocol's default).
enum class PositionEncoding { Utf8, Utf16 };

// The bytes of the UTF-8 byte-order mark a text begins with, which the story
// reader takes off: 3 or 0.
std::size_t ByteOrderMarkLength(std::string_view text);

// A place in the text as the protocol gives it: a line from 0 and a
// character offset in the client's encoding.
struct TextPosition {
    std::size_t line = 0;
    std::size_t character = 0;
};

// The editor's text of one open document, with its lines. Lines end at CR LF,
// a lone CR or a lone LF, as in the story reader.
class TextDocument {
  public:
    explicit TextDocument(std::string text = {});

    const std::string& Text() const { return text_; }
    std::size_t MarkLength() const { return ByteOrderMarkLength(text_); }
    std::size_t LineCount() const { return lineStarts_.size(); }
    std::size_t LineStart(std::size_t line) const;
    // The line (from 0) a byte offset stands in.
    std::size_t LineOf(std::size_t offset) const;
    // The line's text without its line end; empty past the last line.
    std::string_view Line(std::size_t line) const;

    // The byte offset of a position. A character past its line's end stands
    // for the end of that line, a line past the last for the end of the text;
    // a position inside a UTF-16 pair or a UTF-8 sequence moves to its start.
    std::size_t OffsetOf(TextPosition position, PositionEncoding encoding) const;
    // The position of a byte offset in a line, counted in the encoding.
    std::size_t CharacterOf(std::size_t line, std::size_t byteColumn,
                            PositionEncoding encoding) const;

    void Replace(std::size_t begin, std::size_t end, std::string_view with);
    void SetText(std::string text);

  private:
    void IndexLines();

    std::string text_;
    std::vector<std::size_t> lineStarts_;
};
