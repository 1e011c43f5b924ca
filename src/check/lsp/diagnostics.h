#pragma once

#include <QJsonArray>

#include <string>
#include <unordered_map>
#include <vector>

#include "check/lsp/story_view.h"

inline constexpr const char* kDiagnosticSource = "quillmere-check";

// The part of its line a finding is about: the header, the key, the value,
// or (for findings about the whole line, and findings this table does not
// know yet) the trimmed line.
LineSpan FindingSpan(const Finding& finding, const StoryOutline& outline);
// The same on the finding's line as the outline holds it, if it does.
LineSpan FindingSpan(const Finding& finding, const OutlineLine* line);

// The checker's findings of the story as protocol diagnostics, in the order
// the checker gives them; a story that was not analysed gets one diagnostic
// at its first line.
QJsonArray StoryDiagnostics(const StoryView& story);

QJsonObject DiagnosticOf(const StoryView& story, const Finding& finding);

// Writes the publishDiagnostics notifications of one open story. Each
// diagnostic is written once and kept while its finding stays the same at
// the same characters: after an edit only the changed ones are written anew,
// and a finding that only moved to another line gets only its line numbers
// written.
class DiagnosticsWriter {
  public:
    // The notification's body, compact JSON.
    std::string Notification(const StoryView& story, qint64 version);

  private:
    // A diagnostic as written without its range, cut where the range goes.
    struct Body {
        std::string beforeRange;
        std::string afterRange;
    };
    const Body& BodyOf(const Finding& finding);
    // A range as written, cut where its two line numbers go.
    struct RangeShape {
        std::string aroundLines[3];
    };
    // A diagnostic as written, with what it says and where the two line
    // numbers of its range stand in its text.
    struct Written {
        CharacterSpan characters;
        Severity severity = Severity::Note;
        FindingId id;
        std::string message;
        std::string text;
        std::size_t lineNumbers[2] = {0, 0};
        std::size_t lineLength = 0;
    };
    // Whether a finding at those characters says what a diagnostic written
    // says, on whatever line.
    static bool SaysTheSame(const Written& written, const Finding& finding,
                            const CharacterSpan& characters);
    Written WrittenAnew(const Finding& finding, const CharacterSpan& characters);
    void AppendRange(Written& diagnostic);
    void MoveToLine(Written& diagnostic, std::size_t line);
    const std::string& LineNumber(std::size_t line);

    // The diagnostics of the last notification, in its order.
    std::vector<Written> written_;
    std::unordered_map<std::string, Body> bodies_;
    std::unordered_map<std::string, RangeShape> shapes_;
    std::size_t lastLength_ = 0;
    // Line numbers as the library writes them.
    std::unordered_map<std::size_t, std::string> lineNumbers_;
};
