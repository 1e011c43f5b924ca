#pragma once

#include <cstddef>
#include <string_view>

// The number of bytes to insert, delete or change to turn one name into the
// other, with ASCII letters folded (Levenshtein distance).
std::size_t FoldedDistance(std::string_view a, std::string_view b);
