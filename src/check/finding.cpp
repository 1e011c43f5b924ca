#include "check/finding.h"

#include <algorithm>
#include <tuple>

#include "story/text_encoding.h"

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

std::string Printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0 || static_cast<unsigned char>(text[at]) < 0x20 || text[at] == 0x7f) {
            shown += '?';
            at += length == 0 ? 1 : length;
        } else {
            shown.append(text, at, length);
            at += length;
        }
    }
    return shown;
}
