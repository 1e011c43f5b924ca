#include "check/lsp/diagnostics.h"

#include <QJsonDocument>
#include <QString>

#include <stdexcept>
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

namespace {

QJsonObject RefusalDiagnostic(const StoryView& story) {
    return {{"range", story.Range(1, {})},
            {"severity", 1},
            {"code", "story-unreadable"},
            {"source", kDiagnosticSource},
            {"message", QString::fromStdString(*story.analysis.refusal)}};
}

std::string Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// What makes one diagnostic: its finding and the characters it covers.
std::string DiagnosticKey(const Finding& finding, const CharacterSpan& characters) {
    std::string key = std::to_string(finding.line) + ' ' + std::to_string(characters.start) + ' ' +
                      std::to_string(characters.end) + ' ' +
                      std::to_string(static_cast<int>(finding.severity)) + ' ';
    key += finding.id;
    key += '\0';
    key += finding.message;
    return key;
}

}  // namespace

QJsonArray StoryDiagnostics(const StoryView& story) {
    QJsonArray diagnostics;
    if (story.analysis.refusal) {
        diagnostics.append(RefusalDiagnostic(story));
        return diagnostics;
    }
    for (const Finding& finding : story.analysis.check.findings) {
        diagnostics.append(DiagnosticOf(story, finding));
    }
    return diagnostics;
}

std::string DiagnosticsWriter::Notification(const StoryView& story, qint64 version) {
    // The notification is written with an empty list, into which the
    // diagnostics, each written alone, go.
    const std::string envelope =
        Compact({{"jsonrpc", "2.0"},
                 {"method", "textDocument/publishDiagnostics"},
                 {"params", QJsonObject{{"uri", QString::fromStdString(story.uri)},
                                        {"version", version},
                                        {"diagnostics", QJsonArray{}}}}});
    static constexpr std::string_view kEmptyList = "\"diagnostics\":[]";
    const std::size_t list = envelope.find(kEmptyList);
    if (list == std::string::npos) {
        throw std::logic_error("the diagnostics notification has no list");
    }
    const std::size_t inside = list + kEmptyList.size() - 1;
    std::string body = envelope.substr(0, inside);
    if (story.analysis.refusal) {
        written_.clear();
        body += Compact(RefusalDiagnostic(story));
    } else {
        std::unordered_map<std::string, std::string> kept;
        kept.reserve(story.analysis.check.findings.size());
        bool first = true;
        for (const Finding& finding : story.analysis.check.findings) {
            const CharacterSpan characters =
                story.Characters(finding.line, FindingSpan(finding, story.Outline()));
            std::string key = DiagnosticKey(finding, characters);
            std::string diagnostic;
            if (const auto known = written_.find(key); known != written_.end()) {
                diagnostic = std::move(known->second);
                written_.erase(known);
            } else {
                diagnostic = Compact(DiagnosticOf(story, finding));
            }
            if (!first) {
                body += ',';
            }
            first = false;
            body += diagnostic;
            kept.insert_or_assign(std::move(key), std::move(diagnostic));
        }
        written_ = std::move(kept);
    }
    body.append(envelope, inside, std::string::npos);
    return body;
}
