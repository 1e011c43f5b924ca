#pragma once

#include <cstdint>
#include <string>

// What a generated story holds, for checking what a reader returns.
struct GeneratedStory {
    std::int64_t dialogs = 0;
    std::int64_t bytes = 0;
    // Line feeds in the file, as a line counter finds them.
    std::int64_t lines = 0;
    // Lines of the form key=value, every section and key counted.
    std::int64_t values = 0;
};

// Writes a synthetic story of the given number of dialogs to path: about 620
// bytes a dialog of English, accented Latin and Cyrillic text, with comments,
// blank lines and CR LF line ends. Most dialogs carry all thirteen keys; some
// lack a few, some spell a key in another letter case or add one the player
// ignores. Directions stay below the number of dialogs. The same number always
// gives the same bytes. Raises std::runtime_error when the file cannot be
// written.
GeneratedStory GenerateStory(std::int64_t dialogs, const std::string& path);
