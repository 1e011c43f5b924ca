/*
 * Builds a story's document symbols and folding ranges from its outline sections. SectionMessage
 * gives each symbol its text, from the dialog table when the player reads the dialog, else
 * straight from the message line in the source.
 */
#include "check/lsp/outline_features.h"

#include <QString>

#include "story/ini_document.h"

namespace {

constexpr std::size_t kSymbolWords = 40;
// The protocol's SymbolKind value for Class.
constexpr int kSymbolKindClass = 5;

}  // namespace

std::string SectionMessage(const StoryView& story, const OutlineSection& section) {
    // Callers pass only sections with a dialog number; the optional is read unchecked.
    const std::int32_t dialog = *section.dialog;
    if (section.read && dialog >= 0 && static_cast<std::size_t>(dialog) < story.Dialogs().size()) {
        return story.Dialogs()[static_cast<std::size_t>(dialog)].message;
    }
    // Unread or out-of-table sections fall back to the message key's own line; outline lines count
    // from 1, so the text line is line - 1.
    const std::size_t line = section.keys[DialogKeyIndex("message")];
    if (line == kNoLine) {
        return {};
    }
    const OutlineLine* message = story.Outline().LineAt(line);
    return std::string(UnquotedIniValue(
        story.text.Line(line - 1).substr(message->value.column, message->value.length)));
}

QJsonArray DocumentSymbols(const StoryView& story) {
    QJsonArray symbols;
    for (const OutlineSection& section : story.Outline().Sections()) {
        // Only sections the player reads become symbols; the rest are skipped.
        if (!section.dialog || !section.read) {
            continue;
        }
        const OutlineLine* header = story.Outline().LineAt(section.line);
        const std::string words = FirstWords(SectionMessage(story, section), kSymbolWords);
        const std::string name = std::to_string(*section.dialog) + ": " + words;
        symbols.append(QJsonObject{{"name", QString::fromStdString(name)},
                                   {"kind", kSymbolKindClass},
                                   {"range", story.SectionRange(section)},
                                   {"selectionRange", story.Range(section.line, header->text)}});
    }
    return symbols;
}

QJsonArray FoldingRanges(const StoryView& story) {
    QJsonArray ranges;
    for (const OutlineSection& section : story.Outline().Sections()) {
        if (section.lastLine > section.line) {
            ranges.append(QJsonObject{{"startLine", static_cast<qint64>(section.line - 1)},
                                      {"endLine", static_cast<qint64>(section.lastLine - 1)},
                                      {"kind", "region"}});
        }
    }
    return ranges;
}
