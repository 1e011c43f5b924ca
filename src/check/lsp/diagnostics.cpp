#include "check/lsp/diagnostics.h"

#include <QString>

#include <string_view>

namespace {

enum class Part { Line, Key, Value };

struct FindingPart {
    std::string_view id;
    Part part;
};

// Header findings take the whole trimmed line, which is the header.
constexpr FindingPart kFindingParts[] = {
    {"unknown-key", Part::Key},          {"duplicate-key", Part::Key},
    {"answer-leads-nowhere", Part::Key}, {"direction-not-number", Part::Value},
    {"direction-outside", Part::Value},  {"direction-without-answer", Part::Value},
    {"flag-value", Part::Value},         {"text-encoding", Part::Value},
    {"missing-media", Part::Value},      {"media-outside-folder", Part::Value},
    {"picture-extension", Part::Value},  {"picture-unreadable", Part::Value},
    {"music-name", Part::Value},         {"video-not-video", Part::Value},
};

int SeverityNumber(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return 1;
        case Severity::Warning:
            return 2;
        case Severity::Note:
            return 3;
    }
    return 3;
}

}  // namespace

LineSpan FindingSpan(const Finding& finding, const StoryOutline& outline) {
    const OutlineLine* line = outline.LineAt(finding.line);
    if (line == nullptr) {
        return {};
    }
    for (const FindingPart& known : kFindingParts) {
        if (known.id != finding.id) {
            continue;
        }
        const LineSpan part = known.part == Part::Key ? line->key : line->value;
        if (part.length > 0) {
            return part;
        }
        break;
    }
    return line->text;
}

QJsonObject DiagnosticOf(const StoryView& story, const Finding& finding) {
    return {{"range", story.Range(finding.line, FindingSpan(finding, story.Outline()))},
            {"severity", SeverityNumber(finding.severity)},
            {"code", QString::fromStdString(finding.id)},
            {"source", kDiagnosticSource},
            {"message", QString::fromStdString(finding.message)}};
}

QJsonArray StoryDiagnostics(const StoryView& story) {
    QJsonArray diagnostics;
    if (story.analysis.refusal) {
        diagnostics.append(
            QJsonObject{{"range", story.Range(1, {})},
                        {"severity", 1},
                        {"code", "story-unreadable"},
                        {"source", kDiagnosticSource},
                        {"message", QString::fromStdString(*story.analysis.refusal)}});
        return diagnostics;
    }
    for (const Finding& finding : story.analysis.check.findings) {
        diagnostics.append(DiagnosticOf(story, finding));
    }
    return diagnostics;
}
