/*
 * Turns the checker's findings into protocol diagnostics, either as JSON objects for other
 * features or as the whole publishDiagnostics notification in compact text. FindingSpan picks the
 * part of an outlined line a finding covers, and DiagnosticOf and StoryDiagnostics build plain
 * objects on it. DiagnosticsWriter instead splices text: it writes each diagnostic once, cut at
 * the two line numbers of its range, and caches bodies by severity, id and message, range shapes
 * by their characters, and line numbers as the library writes them. On each later notification, a
 * finding that matches a kept diagnostic reuses its text, and one that only moved to another line
 * gets just its two line numbers replaced.
 */
#include "check/lsp/diagnostics.h"

#include <QJsonDocument>
#include <QString>

#include <charconv>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace {

// This says which part of an outlined line a finding's range covers: the whole trimmed line, the
// key or the value.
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

// These are the protocol's DiagnosticSeverity numbers: 1 is error, 2 is warning and 3 is
// information. The last return covers a value outside the enumerators.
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
    return FindingSpan(finding, outline.LineAt(finding.line));
}

LineSpan FindingSpan(const Finding& finding, const OutlineLine* line) {
    // A null line, meaning the outline holds no line for the finding, gives an empty span.
    if (line == nullptr) {
        return {};
    }
    // A finding id missing from the table falls back to the whole trimmed line. So does a known id
    // whose key or value part is empty on this line, such as a value finding on a line with
    // nothing after "=".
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

namespace {

// A finding's diagnostic but for its range.
QJsonObject UnplacedDiagnostic(const Finding& finding) {
    // BodyOf cuts this same text in two, so what it holds must match what DiagnosticOf adds the
    // range to.
    return {{"severity", SeverityNumber(finding.severity)},
            {"code", QString::fromUtf8(finding.id.Name())},
            {"source", kDiagnosticSource},
            {"message", QString::fromStdString(finding.message)}};
}

}  // namespace

QJsonObject DiagnosticOf(const StoryView& story, const Finding& finding) {
    QJsonObject diagnostic = UnplacedDiagnostic(finding);
    diagnostic.insert(QStringLiteral("range"),
                      story.Range(finding.line, FindingSpan(finding, story.Outline())));
    return diagnostic;
}

namespace {

QJsonObject RefusalDiagnostic(const StoryView& story) {
    // Range(1, {}) is an empty span at the first line. The refusal is dereferenced unchecked, and
    // both callers test that it is present first.
    return {{"range", story.Range(1, {})},
            {"severity", 1},
            {"code", "story-unreadable"},
            {"source", kDiagnosticSource},
            {"message", QString::fromStdString(*story.analysis.refusal)}};
}

std::string Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string Compact(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

// A number and a blank, for keys that only this writer reads.
void AppendNumber(std::string& key, std::size_t number) {
    // digits10 + 1 characters hold every size_t value, so to_chars always has room here.
    char digits[std::numeric_limits<std::size_t>::digits10 + 1];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    key.append(digits, written.ptr);
    key += ' ';
}

constexpr std::size_t kBodiesKeptAnyway = 256;

// How far down the last notification's list a finding's diagnostic is looked
// for: past the few that an edit takes away.
constexpr std::size_t kLookAhead = 16;

// What a diagnostic says apart from where: the same for the same finding on
// any line.
std::string BodyKey(const Finding& finding) {
    std::string key;
    // The 21 leaves room for the severity number and its blank, and the final 1 is for the null
    // byte.
    key.reserve(21 + finding.id.Name().size() + finding.message.Text().size() + 1);
    AppendNumber(key, static_cast<std::size_t>(finding.severity));
    key += finding.id;
    // The null byte separates the id from the message, so two different id and message pairs
    // cannot join into the same key.
    key += '\0';
    key += finding.message.Text();
    return key;
}

}  // namespace

QJsonArray StoryDiagnostics(const StoryView& story) {
    QJsonArray diagnostics;
    if (story.analysis.refusal) {
        diagnostics.append(RefusalDiagnostic(story));
        return diagnostics;
    }
    // This gives one diagnostic per finding, in the checker's order.
    for (const Finding& finding : story.analysis.check.findings) {
        diagnostics.append(DiagnosticOf(story, finding));
    }
    return diagnostics;
}

const DiagnosticsWriter::Body& DiagnosticsWriter::BodyOf(const Finding& finding) {
    std::string key = BodyKey(finding);
    // The same finding on any line shares one cached body.
    if (const auto known = bodies_.find(key); known != bodies_.end()) {
        return known->second;
    }
    // The library writes the keys in order: the range goes before the
    // severity, as in the whole diagnostic written at once.
    const std::string written = Compact(UnplacedDiagnostic(finding));
    static constexpr std::string_view kSeverity = ",\"severity\":";
    // beforeRange ends just before this comma and afterRange starts with it. WrittenAnew puts
    // ",\"range\":" and the range between the two halves. If the library ever wrote no severity
    // key, this would throw instead of cutting in the wrong place.
    const std::size_t severity = written.rfind(kSeverity);
    if (severity == std::string::npos) {
        throw std::logic_error("a diagnostic has no severity");
    }
    return bodies_
        .emplace(std::move(key), Body{written.substr(0, severity), written.substr(severity)})
        .first->second;
}

void DiagnosticsWriter::AppendRange(Written& diagnostic) {
    // Ranges of the same characters differ only in their line: the library
    // writes each such range once at line 0, and each line's number once.
    static constexpr std::string_view kLine = "\"line\":";
    const CharacterSpan& characters = diagnostic.characters;
    std::string key;
    // The key is the start and the end, each followed by a blank, so characters 4 to 9 give "4 9
    // ". Shapes are therefore shared across lines.
    AppendNumber(key, characters.start);
    AppendNumber(key, characters.end);
    auto shape = shapes_.find(key);
    if (shape == shapes_.end()) {
        const std::string written = Compact(RangeJson({0, characters.start, characters.end}));
        RangeShape cut;
        std::size_t from = 0;
        // aroundLines[0] runs up to the start position's "line":, aroundLines[1] runs up to the
        // end position's, and aroundLines[2] is the rest.
        for (int piece = 0; piece < 2; ++piece) {
            const std::size_t line = written.find(kLine, from);
            if (line == std::string::npos) {
                throw std::logic_error("a range is not two positions");
            }
            cut.aroundLines[piece] = written.substr(from, line + kLine.size() - from);
            // Past the line number written, "0".
            from = line + kLine.size() + 1;
        }
        cut.aroundLines[2] = written.substr(from);
        shape = shapes_.emplace(std::move(key), std::move(cut)).first;
    }
    // lineNumbers records where each number begins in the text and lineLength records its size, so
    // MoveToLine can replace both numbers later.
    const std::string& number = LineNumber(characters.line);
    const RangeShape& cut = shape->second;
    std::string& text = diagnostic.text;
    for (int piece = 0; piece < 2; ++piece) {
        text += cut.aroundLines[piece];
        diagnostic.lineNumbers[piece] = text.size();
        text += number;
    }
    text += cut.aroundLines[2];
    diagnostic.lineLength = number.size();
}

const std::string& DiagnosticsWriter::LineNumber(std::size_t line) {
    auto known = lineNumbers_.find(line);
    if (known == lineNumbers_.end()) {
        // The number is written inside an array so that the library formats it, then the brackets
        // are cut off: "[42]" gives "42".
        const std::string written = Compact(QJsonArray{static_cast<qint64>(line)});
        known = lineNumbers_.emplace(line, written.substr(1, written.size() - 2)).first;
    }
    return known->second;
}

bool DiagnosticsWriter::SaysTheSame(const Written& written, const Finding& finding,
                                    const CharacterSpan& characters) {
    // The line is deliberately not compared, so a finding that only moved keeps its diagnostic.
    return written.characters.start == characters.start &&
           written.characters.end == characters.end && written.severity == finding.severity &&
           written.id == finding.id && written.message == finding.message;
}

DiagnosticsWriter::Written DiagnosticsWriter::WrittenAnew(const Finding& finding,
                                                          const CharacterSpan& characters) {
    Written diagnostic;
    diagnostic.characters = characters;
    diagnostic.severity = finding.severity;
    diagnostic.id = finding.id;
    diagnostic.message = finding.message;
    const Body& unplaced = BodyOf(finding);
    // The order is body, then range, then the part from severity on, which matches the key order
    // of a diagnostic written whole.
    diagnostic.text = unplaced.beforeRange;
    diagnostic.text += ",\"range\":";
    AppendRange(diagnostic);
    diagnostic.text += unplaced.afterRange;
    return diagnostic;
}

void DiagnosticsWriter::MoveToLine(Written& diagnostic, std::size_t line) {
    const std::string& number = LineNumber(line);
    const std::string& old = diagnostic.text;
    std::string text;
    text.reserve(old.size() + 2 * number.size());
    std::size_t from = 0;
    for (std::size_t& at : diagnostic.lineNumbers) {
        text.append(old, from, at - from);
        from = at + diagnostic.lineLength;
        at = text.size();
        text += number;
    }
    text.append(old, from, std::string::npos);
    diagnostic.text = std::move(text);
    diagnostic.lineLength = number.size();
    diagnostic.characters.line = line;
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
    // inside points at the "]" of the empty list, so the first half ends with "[" and the second
    // half starts with "]".
    const std::size_t inside = list + kEmptyList.size() - 1;
    std::string body;
    // About as long as the last one: written without growing.
    body.reserve(lastLength_ + lastLength_ / 8);
    body.append(envelope, 0, inside);
    // A refused story empties every cache: its lone diagnostic is written whole, and the next
    // notification starts from nothing.
    if (story.analysis.refusal) {
        written_.clear();
        bodies_.clear();
        shapes_.clear();
        lineNumbers_.clear();
        body += Compact(RefusalDiagnostic(story));
    } else {
        std::vector<Written> kept;
        kept.reserve(story.analysis.check.findings.size());
        // The findings come in line order, and in the order of the last
        // notification where they stayed: each one's diagnostic is looked for
        // just after the one taken before it.
        std::size_t lineSearch = 0;
        std::size_t next = 0;
        for (const Finding& finding : story.analysis.check.findings) {
            const LineSpan span =
                FindingSpan(finding, story.Outline().LineAt(finding.line, lineSearch));
            const CharacterSpan characters = story.Characters(finding.line, span);
            Written* taken = nullptr;
            // Only kLookAhead entries are searched, starting at next. A match moves next past
            // itself, so the entries before it are never searched again. A finding whose text lies
            // further down is written anew.
            for (std::size_t ahead = next;
                 ahead < written_.size() && ahead < next + kLookAhead && taken == nullptr;
                 ++ahead) {
                if (SaysTheSame(written_[ahead], finding, characters)) {
                    taken = &written_[ahead];
                    next = ahead + 1;
                }
            }
            // Because next moves past each taken entry, no kept diagnostic is taken twice.
            Written diagnostic =
                taken != nullptr ? std::move(*taken) : WrittenAnew(finding, characters);
            if (diagnostic.characters.line != characters.line) {
                MoveToLine(diagnostic, characters.line);
            }
            // A comma goes between diagnostics but not before the first.
            if (!kept.empty()) {
                body += ',';
            }
            body += diagnostic.text;
            kept.push_back(std::move(diagnostic));
        }
        // These become what the next notification matches against.
        written_ = std::move(kept);
        // Bodies of findings long gone are not kept for ever.
        if (bodies_.size() > 2 * written_.size() + kBodiesKeptAnyway) {
            bodies_.clear();
        }
        if (shapes_.size() > 2 * written_.size() + kBodiesKeptAnyway) {
            shapes_.clear();
        }
        if (lineNumbers_.size() > 2 * written_.size() + kBodiesKeptAnyway) {
            lineNumbers_.clear();
        }
    }
    // The rest of the envelope, from the list's "]" on, closes the body.
    body.append(envelope, inside, std::string::npos);
    // The size is remembered to reserve room for the next body.
    lastLength_ = body.size();
    return body;
}
