#pragma once

#include <cstddef>
#include <string>

#include "story/file_io.h"
#include "story/huge_pages.h"

// ReadToEnd into memory of its own in huge pages: appends what fd gives, up
// to its end, to bytes, growing them as needed, and stops once bytes would
// reach limit. Returns 0, or the reason it stopped short as an errno value
// (EFBIG at the limit).
int ReadToEnd(int fd, std::size_t limit, HugePageBytes& bytes);

// The whole of an opened file, read as ReadWholeFile reads it, in huge pages
// with room for one byte more. Raises "Unable to open file ..." for path.
HugePageBytes ReadInHugePages(const OpenedFile& opened, const std::string& path, std::size_t limit);
