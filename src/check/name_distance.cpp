/*
 * Computes the Levenshtein distance between two names with ASCII letters folded through
 * LowerAscii, keeping only one row of the table.
 */
#include "check/name_distance.h"

#include <algorithm>
#include <vector>

#include "story/ascii_case.h"

std::size_t FoldedDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal holds the previous row's value at j-1 before row[j] overwrites it. Example:
        // "Dig" against "dig" gives 0.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
