/*
 * Offers a "Play from here" code lens on each read dialog's header and starts the player for that
 * dialog. PlayLenses walks the outline's sections and asks PlayCommandAt about each header line.
 * PlayCommandAt gives a command only for the first section of a dialog number whose number lies
 * inside the check's dialog table. PlayerCommandLine then builds the player's command line from
 * this executable's folder, and StartDetached launches it without waiting.
 */
#include "check/lsp/play_from_here.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

constexpr const char* kPlayerName = "quillmere";

}  // namespace

std::optional<QJsonObject> PlayCommandAt(const StoryView& story, std::size_t line) {
    const OutlineSection* section = story.Outline().SectionAround(line);
    // The line must be the header itself, not a line inside the section. A number at or past the
    // table's size gets no command, so a lens never names a dialog missing from the table.
    if (section == nullptr || section->line != line || !section->dialog || !section->read ||
        static_cast<std::size_t>(*section->dialog) >= story.Dialogs().size()) {
        return std::nullopt;
    }
    return QJsonObject{
        {"title", "Play from here"},
        {"command", kPlayFromHere},
        {"arguments", QJsonArray{QString::fromStdString(story.uri), *section->dialog}}};
}

QJsonArray PlayLenses(const StoryView& story) {
    QJsonArray lenses;
    for (const OutlineSection& section : story.Outline().Sections()) {
        if (const std::optional<QJsonObject> command = PlayCommandAt(story, section.line)) {
            lenses.append(QJsonObject{
                {"range", story.Range(section.line, story.Outline().LineAt(section.line)->text)},
                {"command", *command}});
        }
    }
    return lenses;
}

std::vector<std::string> PlayerCommandLine(const std::string& folder, std::int32_t dialog) {
    const QString player = QCoreApplication::applicationDirPath() + "/" + kPlayerName;
    return {player.toStdString(), "--dialog", std::to_string(dialog), folder};
}

bool StartDetached(const std::vector<std::string>& commandLine) {
    QProcess process;
    process.setProgram(QString::fromStdString(commandLine.front()));
    QStringList arguments;
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        arguments.append(QString::fromStdString(commandLine[i]));
    }
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    return process.startDetached();
}
