#pragma once

#include <cstdint>
#include <string>

#include "story/file_io.h"

// The largest music file the player opens: 256 MiB. Tracker modules and MIDI
// files are read whole into memory by their decoders, so this is also what a
// music file can cost in memory. It holds some 25 minutes of uncompressed
// CD-quality audio, the largest of the formats, and hours of any compressed
// one: far more than background music needs.
inline constexpr std::int64_t kMusicSizeLimit = std::int64_t{256} << 20;

// Opens the music file at path for reading: a regular file (after links) of
// at most kMusicSizeLimit bytes, opened without waiting, so that a pipe or a
// device named like music is never read. An invalid descriptor when refused.
FileDescriptor OpenMusicFile(const std::string& path);
