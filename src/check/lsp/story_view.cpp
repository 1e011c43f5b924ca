/*
 * Connects the checker's analysis with the editor protocol's positions. AnalyseStoryText runs the
 * check with an outline filled alongside, or records why it could not. StoryView turns outline
 * line numbers and byte spans into protocol ranges in the client's encoding and back. At
 * classifies what the cursor points at: a dialog header, a direction to a dialog, or a media file
 * name. The remaining functions convert between paths and file URIs and shorten text to a byte
 * limit.
 */
#include "check/lsp/story_view.h"

#include <QString>
#include <QUrl>

#include <limits>
#include <stdexcept>

#include "story/ini_document.h"
#include "story/ini_integer.h"
#include "story/text_encoding.h"

namespace {

constexpr std::string_view kDialogPrefix = "dialog";

std::size_t Clamped(double value) {
    // Negative values and NaN fail value > 0 and become 0, while fractions are truncated.
    if (!(value > 0)) {
        return 0;
    }
    // Larger positions than any text holds all mean "past the end".
    constexpr double kLargest = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    return static_cast<std::size_t>(value < kLargest ? value : kLargest);
}

}  // namespace

std::shared_ptr<StoryAnalysis> AnalyseStoryText(const std::string& folder, const std::string& text,
                                                std::size_t limit) {
    auto analysis = std::make_shared<StoryAnalysis>();
    // A text of limit bytes or more is refused without being checked.
    if (text.size() >= limit) {
        analysis->refusal = "the story file is too large for the player (" +
                            std::to_string(text.size()) + " bytes)";
        return analysis;
    }
    try {
        // The outline needs the mark length before the check fills it.
        analysis->outline = StoryOutline(ByteOrderMarkLength(text));
        analysis->check = CheckStoryText(folder, text, CheckOptions{}, &analysis->outline);
    } catch (const std::exception& error) {
        // After any exception the check and outline are empty and the refusal holds the error
        // text, so later requests find no sections.
        analysis->refusal = error.what();
        analysis->check = {};
        analysis->outline = StoryOutline();
    }
    return analysis;
}

TextPosition PositionOf(const QJsonObject& position) {
    return {Clamped(position["line"].toDouble()), Clamped(position["character"].toDouble())};
}

QJsonObject PositionJson(std::size_t line, std::size_t character) {
    // Written for every diagnostic: keys without conversion, in the order
    // the object keeps them.
    static const QString kCharacter = QStringLiteral("character");
    static const QString kLine = QStringLiteral("line");
    QJsonObject position;
    position.insert(kCharacter, static_cast<qint64>(character));
    position.insert(kLine, static_cast<qint64>(line));
    return position;
}

CharacterSpan StoryView::Characters(std::size_t number, LineSpan span) const {
    const std::size_t line = number == 0 ? 0 : number - 1;
    return {line, text.CharacterOf(line, span.column, encoding),
            text.CharacterOf(line, span.column + span.length, encoding)};
}

QJsonObject StoryView::Range(std::size_t number, LineSpan span) const {
    static const QString kEnd = QStringLiteral("end");
    static const QString kStart = QStringLiteral("start");
    const CharacterSpan characters = Characters(number, span);
    QJsonObject range;
    range.insert(kEnd, PositionJson(characters.line, characters.end));
    range.insert(kStart, PositionJson(characters.line, characters.start));
    return range;
}

QJsonObject StoryView::SectionRange(const OutlineSection& section) const {
    // The range ends after the last line's full length, counted in the client's encoding.
    const std::size_t last = section.lastLine - 1;
    return {{"start", PositionJson(section.line - 1, 0)},
            {"end", PositionJson(last, text.CharacterOf(last, text.Line(last).size(), encoding))}};
}

QJsonObject StoryView::Location(std::size_t number, LineSpan span) const {
    return {{"uri", QString::fromStdString(uri)}, {"range", Range(number, span)}};
}

std::pair<std::size_t, std::size_t> StoryView::LineAndColumn(const QJsonObject& position) const {
    const TextPosition at = PositionOf(position);
    // A line past the end is clamped to the last line. The character becomes a byte offset
    // relative to the line's start, and the returned line counts from 1.
    const std::size_t line = std::min(at.line, text.LineCount() - 1);
    return {line + 1, text.OffsetOf({line, at.character}, encoding) - text.LineStart(line)};
}

LineSpan StoryView::NumberSpan(const OutlineLine& header) {
    // A name shorter than the prefix gives an empty span at its end.
    const std::size_t prefix = std::min(kDialogPrefix.size(), header.name.length);
    return {header.name.column + prefix, header.name.length - prefix};
}

PointedAt StoryView::At(const QJsonObject& position) const {
    PointedAt at;
    const auto [number, column] = LineAndColumn(position);
    const OutlineLine* line = Outline().LineAt(number);
    // Only a reported line inside a section can point at something, and only with the cursor on
    // its trimmed text, whose end Holds includes.
    if (line == nullptr || !line->section || !line->text.Holds(column)) {
        return at;
    }
    const OutlineSection& section = Outline().Sections()[*line->section];
    // Sections that name no dialog point at nothing.
    if (!section.dialog) {
        return at;
    }
    at.line = line;
    if (line->kind == IniLineKind::Header) {
        at.kind = PointedAt::Kind::Header;
        at.dialog = *section.dialog;
        return at;
    }
    if (line->kind != IniLineKind::Key || !line->dialogKey) {
        return at;
    }
    const std::string_view value =
        text.Line(number - 1).substr(line->value.column, line->value.length);
    if (IsDirectionKey(*line->dialogKey)) {
        // A direction points only when its unquoted value converts to an integer; that number is
        // not checked against the dialog table here.
        if (const std::optional<std::int32_t> target = ConvertInteger(UnquotedIniValue(value))) {
            at.kind = PointedAt::Kind::Direction;
            at.dialog = *target;
        }
    } else if (const char* folder = MediaFolderOfKey(*line->dialogKey)) {
        at.kind = PointedAt::Kind::Media;
        at.folder = folder;
        at.name = std::string(UnquotedIniValue(value));
    }
    return at;
}

std::string FileUri(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

std::string PathOfUri(const std::string& uri) {
    const QUrl url(QString::fromStdString(uri));
    // A URI that is no local file gives an empty path.
    return url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
}

std::string FirstWords(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t end = bytes;
    // The cut steps back while the byte at end has the continuation bits 10 and starts no
    // sequence, so it lands on a character's first byte.
    while (end > 0 && Utf8SequenceLength(text, end) == 0 &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    const std::size_t blank = text.rfind(' ', end);
    // Cutting at the last space at or before end needs that space past half the limit. With a
    // limit of 20, a space at 15 is used and one at 8 is not.
    if (blank != std::string::npos && blank > bytes / 2) {
        end = blank;
    }
    // The ellipsis is added after the cut, so the result can exceed bytes by the ellipsis's
    // length.
    return text.substr(0, end) + "…";
}
