#pragma once

#include <cstddef>

// Makes the heap's next allocations of about bytes in all, the strings of a
// large story's table, come from huge pages where the system grants them:
// they then cost a few page faults instead of one for every 4 KiB page. The
// heap grows by that much at once, memory it gives out only as it is used.
// Small amounts, and systems whose heap cannot be grown that way, are left
// as they are.
void GrowHeapInHugePages(std::size_t bytes);
