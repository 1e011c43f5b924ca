#pragma once

#include <cstddef>
#include <cstdint>

// A part of the story map around one dialog: the dialogs within depth
// answers of it, following answers both ways.
struct MapFocus {
    std::int32_t dialog = 0;
    std::size_t depth = 2;
};
