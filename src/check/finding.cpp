#include "check/finding.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "note";
}

namespace {

// A finding's line and its place among the findings.
using LinePlace = std::pair<std::size_t, std::size_t>;

// Sorts by merging the runs that are in order already: the findings come in a
// few such runs (those of the reader, of the dialogs, of the whole story), so
// this costs a pass for each doubling of their number instead of a full sort.
void SortByMergingRuns(std::vector<LinePlace>& order) {
    std::vector<std::size_t> runs = {0};
    for (std::size_t at = 1; at < order.size(); ++at) {
        if (order[at] < order[at - 1]) {
            runs.push_back(at);
        }
    }
    runs.push_back(order.size());
    if (runs.size() <= 2) {
        return;
    }
    std::vector<LinePlace> merged(order.size());
    while (runs.size() > 2) {
        std::vector<std::size_t> next = {0};
        for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
            const auto begin = order.begin();
            const std::size_t end = r + 2 < runs.size() ? runs[r + 2] : runs[r + 1];
            std::merge(begin + static_cast<std::ptrdiff_t>(runs[r]),
                       begin + static_cast<std::ptrdiff_t>(runs[r + 1]),
                       begin + static_cast<std::ptrdiff_t>(runs[r + 1]),
                       begin + static_cast<std::ptrdiff_t>(end),
                       merged.begin() + static_cast<std::ptrdiff_t>(runs[r]));
            next.push_back(end);
        }
        order.swap(merged);
        runs = std::move(next);
    }
}

// Puts each finding at its place in order, moving each once, in place.
void Permute(Findings& findings, std::vector<LinePlace>& order) {
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].second == start) {
            continue;
        }
        Finding held = std::move(findings[start]);
        std::size_t at = start;
        while (order[at].second != start) {
            const std::size_t from = order[at].second;
            findings[at] = std::move(findings[from]);
            order[at].second = at;
            at = from;
        }
        findings[at] = std::move(held);
        order[at].second = at;
    }
}

}  // namespace

// Merges the runs of findings in line order, moving each finding once, where
// they are few, as a check's are: those of the lines, of the dialogs and of
// the whole story. False, changing nothing, where there are more.
bool MergeFewRuns(Findings& findings) {
    constexpr std::size_t kFewRuns = 8;
    std::array<std::size_t, kFewRuns + 1> starts{};
    std::size_t runs = 1;
    for (std::size_t at = 1; at < findings.size(); ++at) {
        if (findings[at].line < findings[at - 1].line) {
            if (runs == kFewRuns) {
                return false;
            }
            starts[runs++] = at;
        }
    }
    starts[runs] = findings.size();
    if (runs == 1) {
        return true;
    }
    std::array<std::size_t, kFewRuns> next{};
    std::copy_n(starts.begin(), runs, next.begin());
    Findings merged;
    merged.reserve(findings.size());
    for (std::size_t left = findings.size(); left > 0; --left) {
        // Of equal lines, the earlier run's finding, which stood first, goes
        // first.
        std::size_t from = runs;
        for (std::size_t r = 0; r < runs; ++r) {
            if (next[r] < starts[r + 1] &&
                (from == runs || findings[next[r]].line < findings[next[from]].line)) {
                from = r;
            }
        }
        merged.push_back(std::move(findings[next[from]++]));
    }
    findings.swap(merged);
    return true;
}

void SortFindings(Findings& findings) {
    if (!MergeFewRuns(findings)) {
        // Sorted through their lines and places alone; the place keeps the
        // order of the findings of one line.
        std::vector<LinePlace> order;
        order.reserve(findings.size());
        for (std::size_t at = 0; at < findings.size(); ++at) {
            order.emplace_back(findings[at].line, at);
        }
        SortByMergingRuns(order);
        Permute(findings, order);
    }
    const auto same = [](const Finding& a, const Finding& b) {
        return std::tie(a.line, a.id, a.message) == std::tie(b.line, b.id, b.message);
    };
    findings.erase(std::unique(findings.begin(), findings.end(), same), findings.end());
}
