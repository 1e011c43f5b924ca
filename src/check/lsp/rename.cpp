/*
 * Answers the editor's prepareRename and rename requests for dialog numbers. Both find the number
 * under the cursor through NumberAt. Rename then parses the new number and refuses dialog 0 and
 * numbers outside 1 to count−1. It asks RenumberDialogs to swap the two numbers throughout the
 * text. RenumberingEdits turns the resulting byte-offset edits into editor text edits, and
 * RefusalMessage turns the renumbering's errors into a RenameRefused message.
 */
#include "check/lsp/rename.h"

#include <QString>

#include "check/lsp/code_actions.h"

namespace {

// Dialog 0 can neither be renamed nor become the target of a rename.
constexpr std::int32_t kStart = 0;

// The dialog under the cursor and the span of its number.
std::optional<std::pair<std::int32_t, LineSpan>> NumberAt(const StoryView& story,
                                                          const QJsonObject& position) {
    const PointedAt at = story.At(position);
    if (at.kind == PointedAt::Kind::Header) {
        // On a header the span is the name without its dialog prefix: a name at column 1 of length
        // 8, such as dialog12, gives column 7, length 2. On a direction it is the key's whole
        // value.
        return std::make_pair(at.dialog, StoryView::NumberSpan(*at.line));
    }
    if (at.kind == PointedAt::Kind::Direction) {
        return std::make_pair(at.dialog, at.line->value);
    }
    return std::nullopt;
}

std::int32_t NewNumber(const QString& newName) {
    bool number = false;
    const int value = newName.trimmed().toInt(&number, 10);
    // toInt accepts a leading sign, so signs are refused here and only plain digits, with
    // surrounding blanks trimmed, pass.
    if (!number || newName.trimmed().startsWith('+') || newName.trimmed().startsWith('-')) {
        throw RenameRefused("a dialog's new name is its number, such as 7, not \"" +
                            newName.toStdString() + "\"");
    }
    return value;
}

}  // namespace

QJsonValue PrepareRename(const StoryView& story, const QJsonObject& position) {
    const auto number = NumberAt(story, position);
    if (!number) {
        return QJsonValue::Null;
    }
    // The range lies on the cursor's line, counted from 1, and the placeholder is the current
    // number.
    return QJsonObject{{"range", story.Range(story.LineAndColumn(position).first, number->second)},
                       {"placeholder", QString::number(number->first)}};
}

QJsonObject Rename(const StoryView& story, const QJsonObject& position, const QString& newName) {
    const auto number = NumberAt(story, position);
    if (!number) {
        throw RenameRefused("rename a dialog on its header's number or on a direction to it");
    }
    const std::int32_t from = number->first;
    const std::int32_t to = NewNumber(newName);
    // count includes dialog 0, so the allowed numbers run from 1 to count−1: with 5 dialogs, 1 to
    // 4.
    const auto count = static_cast<std::int32_t>(story.Dialogs().size());
    if (from == kStart || to == kStart) {
        throw RenameRefused("dialog 0 is the start of the story and keeps its number");
    }
    for (const std::int32_t dialog : {from, to}) {
        if (dialog < 1 || dialog >= count) {
            throw RenameRefused("dialog " + std::to_string(dialog) +
                                " is outside the story's dialogs, 1 to " +
                                std::to_string(count - 1) + ": numbers must stay without a gap");
        }
    }
    // Renaming to the same number yields an empty edit rather than a refusal.
    if (from == to) {
        return WorkspaceEdit(story, {});
    }
    // Mapping both ways swaps the numbers: renaming 3 to 5 also turns the old 5 into 3, so no
    // number doubles or goes missing.
    const DialogRenumbering renumbering =
        RenumberDialogs(story.text.Text(), DialogMapping{{from, to}, {to, from}});
    if (renumbering.Refused()) {
        throw RenameRefused(RefusalMessage(renumbering));
    }
    return WorkspaceEdit(story, RenumberingEdits(story, renumbering));
}

QJsonArray RenumberingEdits(const StoryView& story, const DialogRenumbering& renumbering) {
    QJsonArray edits;
    for (const DialogNumberEdit& edit : renumbering.edits) {
        // edit.line counts from 1 and the text's lines from 0. Adding the mark length and
        // subtracting the line's start makes a column: a 3-byte mark, offset 40 and line start 30
        // give column 13.
        const std::size_t line = edit.line - 1;
        // The offsets count in the text without its byte-order mark.
        const std::size_t column =
            edit.offset + story.text.MarkLength() - story.text.LineStart(line);
        edits.append(TextEdit(story.Range(edit.line, {column, edit.length}), edit.replacement));
    }
    return edits;
}

std::string RefusalMessage(const DialogRenumbering& renumbering) {
    std::string message;
    for (const Finding& finding : renumbering.findings) {
        // Only errors are joined, each as "line N: message" separated by "; ". With no errors the
        // general message stands.
        if (finding.severity == Severity::Error) {
            message += (message.empty() ? "" : "; ") + std::string("line ") +
                       std::to_string(finding.line) + ": " + finding.message.Text();
        }
    }
    return message.empty() ? "the story cannot be renumbered" : message;
}
