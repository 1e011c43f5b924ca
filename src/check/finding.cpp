#include "check/finding.h"

#include <algorithm>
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

void SortFindings(Findings& findings) {
    // Sorted through their lines and places alone, so that each finding moves
    // once instead of at every step of the sort; the place keeps the order of
    // the findings of one line.
    std::vector<std::pair<std::size_t, std::size_t>> order;
    order.reserve(findings.size());
    for (std::size_t at = 0; at < findings.size(); ++at) {
        order.emplace_back(findings[at].line, at);
    }
    // Findings added to sorted ones are sorted alone and merged in.
    const auto unsorted = std::is_sorted_until(order.begin(), order.end());
    if (unsorted != order.end()) {
        std::sort(unsorted, order.end());
        std::inplace_merge(order.begin(), unsorted, order.end());
        Findings sorted;
        sorted.reserve(findings.size());
        for (const auto& [line, at] : order) {
            sorted.push_back(std::move(findings[at]));
        }
        findings = std::move(sorted);
    }
    const auto same = [](const Finding& a, const Finding& b) {
        return std::tie(a.line, a.id, a.message) == std::tie(b.line, b.id, b.message);
    };
    findings.erase(std::unique(findings.begin(), findings.end(), same), findings.end());
}
