#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether a line feed in the text stays a line break (a transcript, a diff)
// or is shown as a character like the other controls (a name, a message).
enum class LineFeeds { Shown, Kept };

// Text as the authors' tools print it to a terminal: what a story holds
// reaches the terminal as text and never as a command to it. Control
// characters (C0, DEL and C1), the bidirectional controls and the line
// separators show as their code point, "<U+001B>", "<U+202E>"; bytes that are
// not valid UTF-8 show as "?", as the window shows them. Every other
// character stays as it is, so ordinary text prints unchanged.
std::string TerminalText(std::string_view text, LineFeeds lineFeeds = LineFeeds::Shown);

// The same text appended to out.
void AppendTerminalText(std::string& out, std::string_view text,
                        LineFeeds lineFeeds = LineFeeds::Shown);

// The most bytes that one byte of text becomes when shown ("<U+001B>").
inline constexpr std::size_t kShownBytesPerByte = 8;

// The same text written into the room from out to end, whole characters at a
// time, as far as it fits: returns how many bytes of text it wrote and moves
// out past what it wrote. Room for kShownBytesPerByte bytes always takes at
// least one character.
std::size_t WriteTerminalText(std::string_view text, char*& out, char* end,
                              LineFeeds lineFeeds = LineFeeds::Shown);
