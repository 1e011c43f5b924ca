#include "check/report.h"

#include <cstdio>
#include <ostream>

FindingCounts CountFindings(const Findings& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings) {
        switch (finding.severity) {
            case Severity::Error:
                ++counts.errors;
                break;
            case Severity::Warning:
                ++counts.warnings;
                break;
            case Severity::Note:
                ++counts.notes;
                break;
        }
    }
    return counts;
}

void WriteTextReport(const Findings& findings, const std::string& file, std::ostream& out) {
    for (const Finding& finding : findings) {
        out << file << ':' << finding.line << ": " << SeverityName(finding.severity) << ": "
            << finding.message << " [" << finding.id << "]\n";
    }
}

namespace {

// The text must be valid UTF-8, as Printable makes it.
std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace

void WriteJsonReport(const Findings& findings, const std::string& file, std::ostream& out) {
    out << '[';
    const std::string fileText = JsonString(Printable(file));
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& finding = findings[i];
        out << (i == 0 ? "\n  " : ",\n  ") << "{\"file\": " << fileText
            << ", \"line\": " << finding.line << ", \"severity\": \""
            << SeverityName(finding.severity) << "\", \"id\": \"" << finding.id
            << "\", \"message\": " << JsonString(finding.message) << '}';
    }
    out << (findings.empty() ? "]\n" : "\n]\n");
}

std::string SummaryLine(const FindingCounts& counts) {
    const auto counted = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return counted(counts.errors, "error") + ", " + counted(counts.warnings, "warning");
}
