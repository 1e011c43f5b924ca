#pragma once

#include <cstddef>

#include "story/huge_pages.h"

// ReadToEnd into memory of its own in huge pages: appends what fd gives, up
// to its end, to bytes, growing them as needed, and stops once bytes would
// reach limit. Returns 0, or the reason it stopped short as an errno value
// (EFBIG at the limit).
int ReadToEnd(int fd, std::size_t limit, HugePageBytes& bytes);
