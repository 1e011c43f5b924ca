#pragma once

#include <cstdint>
#include <string>

// Writes a story of the shape authors write, for the map: each dialog has one
// to three answers leading on to new dialogs, 3% of the answers lead back to
// an earlier one, and dialogs are endings once every number is used. No media. The same number
// always gives the same bytes. Raises std::runtime_error when the file cannot
// be written.
void WriteBranchingStory(std::int64_t dialogs, const std::string& path);
