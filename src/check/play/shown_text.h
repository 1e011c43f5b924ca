#pragma once

#include <string>
#include <string_view>

// Text as the window shows it, in UTF-8: every byte that does not belong to a
// valid UTF-8 sequence shows as "?".
std::string ShownText(std::string_view utf8);

// Adds an entry and its line break to a text pane held as the window shows
// it, with every line break (CR LF, or a lone CR or LF) as one LF.
void AppendShownEntry(std::string& pane, std::string_view entry);
