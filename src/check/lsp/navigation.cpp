/*
 * Answers definition, hover and references requests by asking the StoryView what a position points
 * at and turning that into protocol JSON. Directions and headers resolve through the dialog table
 * and the outline: DirectionsTo scans every dialog's answer targets for the one sought and pairs
 * each match with its line, which References and the header hover both use. Media values resolve
 * to a file below the story folder, checked with IsSafeMediaName and the file system before
 * anything is reported. Hover text is plain text built by the summary helpers.
 */
#include "check/lsp/navigation.h"

#include <QImageReader>
#include <QJsonArray>
#include <QString>

#include <array>
#include <filesystem>

#include "check/story_graph.h"
#include "presentation/media_names.h"

namespace {

// Hover shows only the first words of a target's message, up to this many bytes.
constexpr std::size_t kHoverMessageBytes = 300;
// Indexed by DirectionUse::answer, one word for each of the four answers.
constexpr const char* kAnswerWords[] = {"first", "second", "third", "fourth"};

QJsonValue HeaderLocation(const StoryView& story, std::int32_t dialog) {
    const OutlineSection* section = story.Outline().Dialog(dialog);
    // A dialog without a section gives a null location, which References leaves out.
    if (section == nullptr) {
        return QJsonValue::Null;
    }
    const OutlineLine* header = story.Outline().LineAt(section->line);
    return story.Location(section->line, header->text);
}

QJsonObject PlainText(const std::string& text) {
    return {
        {"contents", QJsonObject{{"kind", "plaintext"}, {"value", QString::fromStdString(text)}}}};
}

std::string DialogSummary(const StoryView& story, std::int32_t dialog) {
    const DialogTable& dialogs = story.Dialogs();
    const OutlineSection* section = story.Outline().Dialog(dialog);
    // Checked first, so a direction of 0 reads as leading nowhere even when the table holds a
    // dialog 0.
    if (dialog == 0) {
        return "0: this answer leads nowhere";
    }
    if (dialog < 0 || static_cast<std::size_t>(dialog) >= dialogs.size()) {
        std::string text = "dialog " + std::to_string(dialog) + " is not in the story";
        if (section != nullptr) {
            text += ": its section at line " + std::to_string(section->line) + " is never read";
        }
        return text;
    }
    const TdialogClass& target = dialogs[static_cast<std::size_t>(dialog)];
    std::string text = "dialog " + std::to_string(dialog) + "\n\n" +
                       FirstWords(target.message, kHoverMessageBytes);
    const std::array<const std::string*, 4> answers = {&target.firstAnswer, &target.secondAnswer,
                                                       &target.thirdAnswer, &target.fourthAnswer};
    // Targets are resolved against the table size; a negative target is shown as nowhere, and
    // empty answers are left out.
    const AnswerTargetList targets = AnswerTargets(target, dialogs.size());
    for (std::size_t a = 0; a < answers.size(); ++a) {
        if (answers[a]->empty()) {
            continue;
        }
        text += "\n" + *answers[a] + "  → " +
                (targets[a] < 0 ? std::string("nowhere") : "dialog " + std::to_string(targets[a]));
    }
    return text;
}

std::string IncomingSummary(const StoryView& story, const PointedAt& header) {
    // A header's line belongs to a section, so its section index is read without a check.
    const OutlineSection& section = story.Outline().Sections()[*header.line->section];
    const std::string name = "dialog " + std::to_string(header.dialog);
    // An unread section points to the section that Outline().Dialog gives for the same number.
    if (!section.read) {
        return name + ": this section is never read; the first [dialog" +
               std::to_string(header.dialog) + "] is at line " +
               std::to_string(story.Outline().Dialog(header.dialog)->line);
    }
    // A read section outside the table means the table stops before this number.
    if (header.dialog < 0 || static_cast<std::size_t>(header.dialog) >= story.Dialogs().size()) {
        return name + " is never read: the story ends before it";
    }
    const std::vector<DirectionUse> uses = DirectionsTo(story, header.dialog);
    std::string text = name + ": " + std::to_string(uses.size()) +
                       (uses.size() == 1 ? " answer leads here" : " answers lead here");
    // Dialog 0 is noted as the start even when no answer leads to it.
    if (header.dialog == 0) {
        text += " (the story starts here)";
    }
    // Each use adds its source and answer word, as in "from dialog 3 (second answer), dialog 5
    // (first answer)".
    for (std::size_t i = 0; i < uses.size(); ++i) {
        text += (i == 0 ? "\nfrom " : ", ") + std::string("dialog ") +
                std::to_string(uses[i].from) + " (" + kAnswerWords[uses[i].answer] + " answer)";
    }
    return text;
}

std::string MediaSummary(const StoryView& story, const PointedAt& media) {
    const std::string shown = media.folder + "/" + media.name;
    if (media.name.empty()) {
        return "no " + media.folder + " file named";
    }
    // Names failing IsSafeMediaName are reported before any file-system call, so no path outside
    // the folder is looked at.
    if (!IsSafeMediaName(media.name)) {
        return shown + " leaves its folder; the player treats it as missing";
    }
    const std::string path = MediaFilePath(story, media);
    std::error_code error;
    // The error_code overloads keep file-system failures from throwing; a failure reads as the
    // file not existing.
    if (!std::filesystem::is_regular_file(path, error)) {
        return shown + " does not exist";
    }
    std::string text =
        shown + ": " + std::to_string(std::filesystem::file_size(path, error)) + " bytes";
    // Only pictures get dimensions; when QImageReader cannot tell a valid size, they are left out.
    if (media.folder == "pictures") {
        const QSize size = QImageReader(QString::fromStdString(path)).size();
        if (size.isValid()) {
            text += ", " + std::to_string(size.width()) + " × " + std::to_string(size.height()) +
                    " pixels";
        }
    }
    return text;
}

}  // namespace

std::string MediaFilePath(const StoryView& story, const PointedAt& media) {
    return MediaPath(MediaPath(story.folder, media.folder), media.name);
}

std::vector<DirectionUse> DirectionsTo(const StoryView& story, std::int32_t dialog) {
    std::vector<DirectionUse> uses;
    const DialogTable& dialogs = story.Dialogs();
    // Every dialog of the table is scanned, so uses come in table order and one source dialog can
    // appear once for each answer leading here.
    for (const TdialogClass& from : dialogs) {
        const AnswerTargetList targets = AnswerTargets(from, dialogs.size());
        for (std::size_t a = 0; a < targets.size(); ++a) {
            if (targets[a] != dialog) {
                continue;
            }
            const OutlineSection* section = story.Outline().Dialog(from.id);
            // The line is that of the direction key for answer a in the source's section; without
            // a section or that key it stays null, and References then leaves the use out.
            const std::size_t line =
                section == nullptr ? kNoLine : section->keys[kDirectionKeys[a]];
            uses.push_back({from.id, a, line == kNoLine ? nullptr : story.Outline().LineAt(line)});
        }
    }
    return uses;
}

QJsonValue Definition(const StoryView& story, const QJsonObject& position) {
    const PointedAt at = story.At(position);
    switch (at.kind) {
        case PointedAt::Kind::Direction:
        case PointedAt::Kind::Header:
            return HeaderLocation(story, at.dialog);
        case PointedAt::Kind::Media: {
            std::error_code error;
            const std::string path = MediaFilePath(story, at);
            // Unsafe names and missing files give no definition, so no location outside the folder
            // or to a missing file is sent.
            if (!IsSafeMediaName(at.name) || !std::filesystem::is_regular_file(path, error)) {
                return QJsonValue::Null;
            }
            // The target is the start of the file, a zero-width range at 0:0.
            return QJsonObject{
                {"uri", QString::fromStdString(FileUri(path))},
                {"range", QJsonObject{{"start", PositionJson(0, 0)}, {"end", PositionJson(0, 0)}}}};
        }
        case PointedAt::Kind::Nothing:
            break;
    }
    return QJsonValue::Null;
}

QJsonValue Hover(const StoryView& story, const QJsonObject& position) {
    const PointedAt at = story.At(position);
    switch (at.kind) {
        case PointedAt::Kind::Direction:
            return PlainText(DialogSummary(story, at.dialog));
        case PointedAt::Kind::Header:
            return PlainText(IncomingSummary(story, at));
        case PointedAt::Kind::Media:
            return PlainText(MediaSummary(story, at));
        case PointedAt::Kind::Nothing:
            break;
    }
    return QJsonValue::Null;
}

QJsonValue References(const StoryView& story, const QJsonObject& position, bool withDeclaration) {
    const PointedAt at = story.At(position);
    // Only dialog numbers have references; media and empty positions give null.
    if (at.kind != PointedAt::Kind::Direction && at.kind != PointedAt::Kind::Header) {
        return QJsonValue::Null;
    }
    QJsonArray locations;
    if (withDeclaration) {
        if (const QJsonValue header = HeaderLocation(story, at.dialog); header.isObject()) {
            locations.append(header);
        }
    }
    for (const DirectionUse& use : DirectionsTo(story, at.dialog)) {
        if (use.line != nullptr) {
            // Each location spans the direction's value on its line.
            locations.append(story.Location(use.line->number, use.line->value));
        }
    }
    return locations;
}
