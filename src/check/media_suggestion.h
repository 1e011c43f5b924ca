#pragma once

#include <optional>
#include <string>
#include <vector>

// The existing file a missing media name most likely means, among the names
// of the files in the folder it names, and how it differs: the same name in
// other letter case, the same stem with another extension, or a name a typo
// or two away. Nothing when no file is that close.
struct MediaSuggestion {
    std::string name;
    std::string how;  // "in other letter case", "with another extension", ""
};

std::optional<MediaSuggestion> SuggestMediaFile(const std::string& missing,
                                                const std::vector<std::string>& existing);
