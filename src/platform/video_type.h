#pragma once

#include <string>

// True when path names a regular file (after following links) whose type, as
// the shared MIME database reads it from the file's content, is a video, and
// whose name, when it matches a known type at all, names a video or a sound.
// Nothing else may be handed to the desktop's default handler: a story could
// otherwise name a script, a launcher or a page as its video.
bool IsVideoFile(const std::string& path);

// The MIME type of such a file ("video/mp4"); empty for anything else.
std::string VideoType(const std::string& path);
