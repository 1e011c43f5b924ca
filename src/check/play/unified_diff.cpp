/*
 * Builds a unified diff of two texts line by line. Leading and trailing lines the texts share are
 * set aside first, and Myers' shortest edit script is searched for only in the middle, up to a
 * fixed edit distance past which that middle is all removals then all additions. The edit list is
 * then walked with running line positions in both texts to group changes into hunks with three
 * lines of context. Changes separated by at most six equal lines share a hunk.
 */
#include "check/play/unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Each line with its LF, so that a missing last line break is a difference.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // "a\nb" gives "a\n" and "b"; an empty text gives no lines.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

// Each value is the mark printed before its line.
enum class Edit : char { Same = ' ', Remove = '-', Add = '+' };

// Bounds time and memory: trace keeps one copy of v per round, so at most 2001 copies of 4003
// entries.
constexpr std::int64_t kLargestEditDistance = 2000;

// Myers' shortest edit script between a[aStart, aEnd) and b[bStart, bEnd);
// appended to edits. Falls back to all removed, then all added.
void ShortestEdits(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b,
                   std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart, std::int64_t bEnd,
                   std::vector<Edit>& edits) {
    const std::int64_t n = aEnd - aStart;
    const std::int64_t m = bEnd - bStart;
    // n + m is the largest possible distance, so when it is at most the limit a script is always
    // found.
    const std::int64_t limit = std::min(n + m, kLargestEditDistance);
    const std::int64_t offset = limit + 1;
    // v is indexed by diagonal k = x - y, shifted by offset; since |k| ≤ d ≤ limit, at - 1 and at
    // + 1 stay inside the vector.
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * offset + 1), 0);
    std::vector<std::vector<std::int64_t>> trace;
    std::int64_t found = -1;
    for (std::int64_t d = 0; d <= limit && found < 0; ++d) {
        for (std::int64_t k = -d; k <= d; k += 2) {
            const auto at = static_cast<std::size_t>(k + offset);
            // Either step down from diagonal k + 1 (an added line, same x) or right from k - 1 (a
            // removed line, x + 1), whichever has reached further.
            std::int64_t x =
                (k == -d || (k != d && v[at - 1] < v[at + 1])) ? v[at + 1] : v[at - 1] + 1;
            std::int64_t y = x - k;
            // Runs of equal lines cost nothing, so x and y slide along them.
            while (x < n && y < m && a[aStart + x] == b[bStart + y]) {
                ++x;
                ++y;
            }
            v[at] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        // Snapshots are taken after every round, including the one that finished, so trace holds
        // found + 1 entries.
        trace.push_back(v);
    }
    if (found < 0) {
        edits.insert(edits.end(), static_cast<std::size_t>(n), Edit::Remove);
        edits.insert(edits.end(), static_cast<std::size_t>(m), Edit::Add);
        return;
    }
    std::vector<Edit> backwards;
    std::int64_t x = n;
    std::int64_t y = m;
    // Backtracking from (n, m) repeats the forward choice using the snapshot from the round
    // before. That is valid because round d writes only diagonals of d's parity, leaving k ± 1 as
    // they were.
    for (std::int64_t d = found; d > 0; --d) {
        const std::vector<std::int64_t>& previous = trace[static_cast<std::size_t>(d - 1)];
        const std::int64_t k = x - y;
        const auto at = static_cast<std::size_t>(k + offset);
        const bool down = k == -d || (k != d && previous[at - 1] < previous[at + 1]);
        const std::int64_t previousK = down ? k + 1 : k - 1;
        const std::int64_t previousX = previous[static_cast<std::size_t>(previousK + offset)];
        const std::int64_t previousY = previousX - previousK;
        // Walking backwards, the equal lines at the end of the step come first.
        while (x > previousX && y > previousY) {
            backwards.push_back(Edit::Same);
            --x;
            --y;
        }
        backwards.push_back(down ? Edit::Add : Edit::Remove);
        x = previousX;
        y = previousY;
    }
    // The equal lines before the first edit, from round 0, remain.
    while (x > 0 && y > 0) {
        backwards.push_back(Edit::Same);
        --x;
        --y;
    }
    edits.insert(edits.end(), backwards.rbegin(), backwards.rend());
}

// Only the last line can lack its LF; the marker is the standard diff one.
void AppendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n') {
        out += "\n\\ No newline at end of file\n";
    }
}

// Start 4 with count 2 gives "5,2"; start 4 with count 0 gives "4,0".
std::string HunkRange(std::size_t start, std::size_t count) {
    // An empty range names the line before it.
    const std::size_t shown = count == 0 ? start : start + 1;
    return std::to_string(shown) + ',' + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff(std::string_view expected, std::string_view actual,
                        std::string_view expectedName, std::string_view actualName) {
    // Equal texts give no output at all, not even the header.
    if (expected == actual) {
        return {};
    }
    const std::vector<std::string_view> a = SplitLines(expected);
    const std::vector<std::string_view> b = SplitLines(actual);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // The suffix cannot overlap the prefix. For a = [x, y, x] and b = [x, x], the prefix is 1 and
    // the suffix 1, leaving y against nothing.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
        ++suffix;
    }
    // The prefix's equal lines come first, then ShortestEdits appends the middle, then the suffix
    // follows.
    std::vector<Edit> edits(prefix, Edit::Same);
    ShortestEdits(a, b, static_cast<std::int64_t>(prefix),
                  static_cast<std::int64_t>(a.size() - suffix), static_cast<std::int64_t>(prefix),
                  static_cast<std::int64_t>(b.size() - suffix), edits);
    edits.insert(edits.end(), suffix, Edit::Same);

    constexpr std::size_t kContext = 3;
    std::string out =
        "--- " + std::string(expectedName) + "\n+++ " + std::string(actualName) + '\n';
    std::size_t k = 0;
    // Line positions in a and b at edit k.
    std::vector<std::size_t> aAt(edits.size() + 1);
    std::vector<std::size_t> bAt(edits.size() + 1);
    for (std::size_t j = 0; j < edits.size(); ++j) {
        aAt[j + 1] = aAt[j] + (edits[j] != Edit::Add ? 1 : 0);
        bAt[j + 1] = bAt[j] + (edits[j] != Edit::Remove ? 1 : 0);
    }
    while (k < edits.size()) {
        if (edits[k] == Edit::Same) {
            ++k;
            continue;
        }
        // A hunk runs from the context before this change to the context after
        // the last change that lies within twice the context of the one before.
        const std::size_t first = k >= kContext ? k - kContext : 0;
        std::size_t lastChange = k;
        std::size_t j = k;
        while (j < edits.size()) {
            if (edits[j] != Edit::Same) {
                lastChange = j;
            } else if (j - lastChange > 2 * kContext) {
                break;
            }
            ++j;
        }
        // The hunk stops three lines after its last change, or at the end of the edits.
        const std::size_t end = std::min(edits.size(), lastChange + 1 + kContext);
        out += "@@ -" + HunkRange(aAt[first], aAt[end] - aAt[first]) + " +" +
               HunkRange(bAt[first], bAt[end] - bAt[first]) + " @@\n";
        for (std::size_t e = first; e < end; ++e) {
            if (edits[e] == Edit::Add) {
                AppendLine(out, '+', b[bAt[e]]);
            } else {
                // Same and Remove both print a's line, each with its own mark.
                AppendLine(out, static_cast<char>(edits[e]), a[aAt[e]]);
            }
        }
        // The next search starts after this hunk, so no edit is printed twice.
        k = end;
    }
    return out;
}
