#pragma once

#include <string>
#include <string_view>

// A media name from the story or the save file, below its folder ("video",
// "music" or "pictures") relative to the working directory.
std::string MediaPath(std::string_view folder, std::string_view name);

// Whether the name stays inside its folder (not absolute, no ".." part, no
// NUL byte) and is valid UTF-8, which the window needs to open it by its text.
// Other names are treated as missing files.
bool IsSafeMediaName(std::string_view name);

// Whether a regular file exists for a safe name; a folder does not count.
bool MediaFileExists(std::string_view folder, std::string_view name);

// The text-pane entry for a media file that is not there.
std::string NotFoundEntry(std::string_view name);
