#include "check/report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <charconv>
#include <ostream>
#include <string>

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
    const std::string fileAndColon = TerminalText(file) + ':';
    // What follows each line number, by severity.
    std::string severities[3];
    for (const Severity severity : {Severity::Error, Severity::Warning, Severity::Note}) {
        severities[static_cast<int>(severity)] = std::string(": ") + SeverityName(severity) + ": ";
    }
    // The lines go out a block at a time, not piece by piece.
    constexpr std::size_t kBlock = 64 * 1024;
    std::string block;
    block.reserve(kBlock + 1024);
    for (const Finding& finding : findings) {
        block += fileAndColon;
        char number[24];
        block.append(number, std::to_chars(number, number + sizeof number, finding.line).ptr);
        block += severities[static_cast<int>(finding.severity)];
        AppendTerminalText(block, finding.message);
        block += " [";
        block += finding.id;
        block += "]\n";
        if (block.size() >= kBlock) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void WriteJsonReport(const Findings& findings, const std::string& file, std::ostream& out) {
    const QString fileText = QString::fromStdString(TerminalText(file));
    QJsonArray array;
    for (const Finding& finding : findings) {
        array.append(QJsonObject{
            {"file", fileText},
            {"line", static_cast<qint64>(finding.line)},
            {"severity", SeverityName(finding.severity)},
            {"id", QString::fromUtf8(finding.id.Name())},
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
