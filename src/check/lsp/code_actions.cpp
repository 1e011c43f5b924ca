/*
 * Answers a language-server code action request. Each finding whose line falls in the requested
 * lines is passed to AddFixes, which chooses quick fixes by the finding's id. A quick fix wraps
 * its TextEdits in a WorkspaceEdit for the story's URI and carries the diagnostic it resolves. A
 * "Play from here" command is added last when one applies at the first line of the range.
 */
#include "check/lsp/code_actions.h"

#include <QString>

#include "check/edit/file_order.h"
#include "check/lsp/completion.h"
#include "check/lsp/diagnostics.h"
#include "check/lsp/navigation.h"
#include "check/lsp/play_from_here.h"
#include "check/lsp/rename.h"
#include "check/media_suggestion.h"
#include "check/story_lines.h"
#include "presentation/media_names.h"

namespace {

// The most files listed under a media folder when looking for a name close to a missing one.
constexpr std::size_t kMediaNameLimit = 5000;

// The diagnostic is attached so that an editor offers this fix on that finding.
QJsonObject QuickFix(const StoryView& story, const Finding& finding, const std::string& title,
                     const QJsonArray& edits) {
    return {{"title", QString::fromStdString(title)},
            {"kind", "quickfix"},
            {"diagnostics", QJsonArray{DiagnosticOf(story, finding)}},
            {"edit", WorkspaceEdit(story, edits)}};
}

// Outline line numbers start at 1 and the text's lines start at 0. The span's column and length
// are offsets into that line's own text.
std::string_view PartOf(const StoryView& story, const OutlineLine& line, LineSpan span) {
    return story.text.Line(line.number - 1).substr(span.column, span.length);
}

// The line end the text uses, CR LF when its first line ends so.
std::string LineEndOf(const TextDocument& text) {
    // The first test makes sure both characters after the first line exist. A text of one line
    // with no line end gets "\n".
    const std::string_view first = text.Line(0);
    const std::string& all = text.Text();
    return first.size() + 1 < all.size() && all[first.size()] == '\r' &&
                   all[first.size() + 1] == '\n'
               ? "\r\n"
               : "\n";
}

// A stub section for the next free dialog number, at the end of the text.
QJsonObject StubAtTheEnd(const StoryView& story, std::int32_t dialog) {
    const std::string end = LineEndOf(story.text);
    const std::string& all = story.text.Text();
    // A text that does not end in a line break gets one first, so the stub starts on its own line,
    // and the stub always begins after a blank line. For dialog 7 after a final "\n", the
    // insertion is "\n[dialog7]\nmessage = \n".
    const bool ended = all.empty() || all.back() == '\n' || all.back() == '\r';
    // The edit goes at the end of the last line, with its character counted in the encoding agreed
    // with the client.
    const std::size_t last = story.text.LineCount() - 1;
    const std::size_t character =
        story.text.CharacterOf(last, story.text.Line(last).size(), story.encoding);
    const QJsonObject place = PositionJson(last, character);
    return TextEdit(QJsonObject{{"start", place}, {"end", place}},
                    (ended ? "" : end) + end + "[dialog" + std::to_string(dialog) + "]" + end +
                        "message = " + end);
}

void AddFixes(const StoryView& story, const Finding& finding, QJsonArray& actions) {
    // A finding with no outline line behind it gets no fix.
    const OutlineLine* line = story.Outline().LineAt(finding.line);
    if (line == nullptr) {
        return;
    }
    const QJsonObject valueRange = story.Range(line->number, line->value);
    if (finding.id == "unknown-key") {
        // An empty result means no key was close enough, so nothing is offered.
        const std::string nearest = NearestDialogKey(PartOf(story, *line, line->key));
        if (!nearest.empty()) {
            actions.append(QuickFix(story, finding, "Replace the key with " + nearest,
                                    {TextEdit(story.Range(line->number, line->key), nearest)}));
        }
    } else if (finding.id == "direction-outside") {
        actions.append(
            QuickFix(story, finding, "Set the direction to 0", {TextEdit(valueRange, "0")}));
        // An LSP position (line from 0, character in the client's encoding) at the start of the
        // value, asking what the value points to.
        const PointedAt at = story.At(
            QJsonObject{{"line", static_cast<qint64>(line->number - 1)},
                        {"character", static_cast<qint64>(story.text.CharacterOf(
                                          line->number - 1, line->value.column, story.encoding))}});
        // The stub is offered only for the next free number: the direction points at a dialog
        // equal to the count of dialogs, and no section for it exists yet.
        const bool nextFree = at.kind == PointedAt::Kind::Direction &&
                              static_cast<std::size_t>(at.dialog) == story.Dialogs().size() &&
                              story.Outline().Dialog(at.dialog) == nullptr;
        if (nextFree) {
            actions.append(QuickFix(story, finding,
                                    "Add [dialog" + std::to_string(at.dialog) + "] at the end",
                                    {StubAtTheEnd(story, at.dialog)}));
        }
    } else if (finding.id == "unread-after-gap") {
        // The fix appears only when renumbering is allowed and would change something.
        const DialogRenumbering renumbering = RenumberInFileOrder(story.text.Text());
        if (!renumbering.Refused() && renumbering.Changed()) {
            actions.append(QuickFix(story, finding, "Renumber the story in file order",
                                    RenumberingEdits(story, renumbering)));
        }
    } else if (finding.id == "flag-value") {
        // The finding stands only where the word means the other value.
        const bool reads = PartOf(story, *line, line->value).substr(0, 1) == "1";
        // A value starting with "1" becomes "0"; any other value becomes "1".
        const std::string meant = reads ? "0" : "1";
        actions.append(QuickFix(story, finding, "Write " + meant, {TextEdit(valueRange, meant)}));
    } else if (finding.id == "missing-media" && line->dialogKey) {
        // Only keys that name a media folder get a suggestion.
        const char* folder = MediaFolderOfKey(*line->dialogKey);
        if (folder == nullptr) {
            return;
        }
        // Quotes are removed from the value before it is compared with file names.
        const std::string name(UnquotedIniValue(PartOf(story, *line, line->value)));
        const std::optional<MediaSuggestion> nearest =
            SuggestMediaFile(name, FilesBelow(MediaPath(story.folder, folder), kMediaNameLimit));
        if (nearest) {
            actions.append(QuickFix(story, finding,
                                    "Use " + std::string(folder) + "/" + nearest->name,
                                    {TextEdit(valueRange, nearest->name)}));
        }
    }
}

}  // namespace

QJsonObject TextEdit(const QJsonObject& range, const std::string& newText) {
    return {{"range", range}, {"newText", QString::fromStdString(newText)}};
}

QJsonObject WorkspaceEdit(const StoryView& story, const QJsonArray& edits) {
    return {{"changes", QJsonObject{{QString::fromStdString(story.uri), edits}}}};
}

QJsonArray CodeActions(const StoryView& story, const QJsonObject& range) {
    // LSP lines start at 0 and finding lines start at 1. The swap accepts a range given end first.
    std::size_t first = PositionOf(range["start"].toObject()).line + 1;
    std::size_t last = PositionOf(range["end"].toObject()).line + 1;
    if (first > last) {
        std::swap(first, last);
    }
    QJsonArray actions;
    // A finding may add several actions, and the actions keep the order of the findings.
    for (const Finding& finding : story.analysis.check.findings) {
        if (finding.line >= first && finding.line <= last) {
            AddFixes(story, finding, actions);
        }
    }
    // For editors without code lenses.
    if (const std::optional<QJsonObject> play = PlayCommandAt(story, first)) {
        actions.append(QJsonObject{{"title", "Play from here"}, {"command", *play}});
    }
    return actions;
}
