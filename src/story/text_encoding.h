#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The encodings an INI file may come in. Only the UTF-8 form without a mark is
// taken as it stands; the others carry their byte-order mark.
enum class TextEncoding { Utf8, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

struct DecodedText {
    TextEncoding encoding = TextEncoding::Utf8;
    std::string utf8;
};

// The length of the valid UTF-8 sequence that starts at pos (1 to 4), or 0
// when the bytes there are not one: overlong forms, surrogates and code points
// above U+10FFFF are not valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

bool IsValidUtf8(std::string_view text);

// The text with every byte that does not belong to a valid UTF-8 sequence
// replaced by "?", as the window shows it.
std::string WithInvalidUtf8Shown(std::string_view text);
// The same, added to the end of shown.
void AppendWithInvalidUtf8Shown(std::string& shown, std::string_view text);

// The encoding that the byte-order mark at the start of bytes names, UTF-8
// without a mark when there is none.
TextEncoding EncodingOf(std::string_view bytes);

// The size of that encoding's byte-order mark.
std::size_t MarkSize(TextEncoding encoding);

// Detects and removes a byte-order mark and turns the rest into UTF-8.
// Unpaired surrogates and an odd last byte become U+FFFD.
DecodedText DecodeText(std::string bytes);

// The size in bytes of DecodeText(bytes).utf8, found without building it.
std::size_t DecodedSize(std::string_view bytes);

// The bytes of a file in the given encoding, the mark included. Bytes that are
// not valid UTF-8 become U+FFFD when the target is UTF-16.
std::string EncodeText(std::string_view utf8, TextEncoding encoding);
