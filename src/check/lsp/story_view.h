#pragma once

#include <QJsonObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "check/lsp/story_outline.h"
#include "check/lsp/text_document.h"
#include "check/story_check.h"

// The checker's findings and the outline of one version of a story's text.
struct StoryAnalysis {
    StoryCheck check;
    StoryOutline outline;
    // Why the text was not analysed (too large for the player); the findings
    // are empty then.
    std::optional<std::string> refusal;
};

// Checks the text as the checker checks the saved file, with the media of the
// story folder. Text of limit bytes or more is refused unread.
std::shared_ptr<StoryAnalysis> AnalyseStoryText(const std::string& folder, const std::string& text,
                                                std::size_t limit);

// A span of one line in the client's terms: the line from 0 and the first
// and last character.
struct CharacterSpan {
    std::size_t line = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// What a place in the story file names.
struct PointedAt {
    enum class Kind { Nothing, Direction, Header, Media };
    Kind kind = Kind::Nothing;
    const OutlineLine* line = nullptr;
    // Direction: the dialog its value reads as; Header: the section's number.
    std::int32_t dialog = 0;
    // Media: the folder ("pictures", "music" or "video") and the name.
    std::string folder;
    std::string name;
};

// One open story as the features see it: its text, its analysis, and the
// conversion between the protocol's positions and the reader's lines.
class StoryView {
  public:
    StoryView(const std::string& uri, const std::string& folder, const TextDocument& text,
              const StoryAnalysis& analysis, PositionEncoding encoding)
        : uri(uri), folder(folder), text(text), analysis(analysis), encoding(encoding) {}

    const std::string& uri;
    const std::string& folder;
    const TextDocument& text;
    const StoryAnalysis& analysis;
    const PositionEncoding encoding;

    const DialogTable& Dialogs() const { return analysis.check.dialogs; }
    const StoryOutline& Outline() const { return analysis.outline; }

    // A protocol range over a span of a line numbered from 1.
    QJsonObject Range(std::size_t number, LineSpan span) const;
    CharacterSpan Characters(std::size_t number, LineSpan span) const;
    // The range of a whole section, header to last line.
    QJsonObject SectionRange(const OutlineSection& section) const;
    QJsonObject Location(std::size_t number, LineSpan span) const;
    // The line (from 1) and byte column of a protocol position.
    std::pair<std::size_t, std::size_t> LineAndColumn(const QJsonObject& position) const;

    PointedAt At(const QJsonObject& position) const;
    // The span of a header's number ("12" of "[dialog12]").
    static LineSpan NumberSpan(const OutlineLine& header);
};

// The protocol position of a JSON object, clamped to what sizes can hold.
TextPosition PositionOf(const QJsonObject& position);
QJsonObject PositionJson(std::size_t line, std::size_t character);
QJsonObject RangeJson(const CharacterSpan& characters);
// A file's URI from its path, and the path a file URI names (empty for other
// URIs).
std::string FileUri(const std::string& path);
std::string PathOfUri(const std::string& uri);
// The first words of a text, up to about so many bytes, ending at a whole
// character.
std::string FirstWords(const std::string& text, std::size_t bytes);
