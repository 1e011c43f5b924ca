#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text the reader shows for a stored value that begins and ends with the
// same quote character and holds that character inside too, where taking off
// the outer pair leaves the inner quotes unbalanced ("Go," he said, "now."
// shows as Go," he said, "now.); nothing for any other value. An apostrophe
// between two letters, as in 'It's', is part of a word and does not count.
std::optional<std::string> TextMangledByQuotes(std::string_view storedValue);
