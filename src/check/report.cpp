#include "check/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <ostream>

#include "check/terminal_text.h"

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
    const std::string fileText = TerminalText(file);
    for (const Finding& finding : findings) {
        out << fileText << ':' << finding.line << ": " << SeverityName(finding.severity) << ": "
            << TerminalText(finding.message) << " [" << finding.id << "]\n";
    }
}

void WriteJsonReport(const Findings& findings, const std::string& file, std::ostream& out) {
    const QString fileText = QString::fromStdString(TerminalText(file));
    QJsonArray array;
    for (const Finding& finding : findings) {
        array.append(QJsonObject{
            {"file", fileText},
            {"line", static_cast<qint64>(finding.line)},
            {"severity", SeverityName(finding.severity)},
            {"id", QString::fromStdString(finding.id)},
            {"message", QString::fromStdString(TerminalText(finding.message))},
        });
    }
    out << QJsonDocument(array).toJson(QJsonDocument::Indented).toStdString();
}

std::string SummaryLine(const FindingCounts& counts) {
    const auto counted = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return counted(counts.errors, "error") + ", " + counted(counts.warnings, "warning");
}
