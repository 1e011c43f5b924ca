#include "check/finding.h"

#include <algorithm>
#include <tuple>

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
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    const auto same = [](const Finding& a, const Finding& b) {
        return std::tie(a.line, a.id, a.message) == std::tie(b.line, b.id, b.message);
    };
    findings.erase(std::unique(findings.begin(), findings.end(), same), findings.end());
}
