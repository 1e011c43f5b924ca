/*
 * Opens a directory dialog when game.ini is missing from the working directory. It keeps asking
 * until chdir enters a story folder found for the choice, or until the dialog is cancelled.
 */
#include "app/story_chooser.h"

#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <filesystem>
#include <stdexcept>

#include "story/story_folder.h"

namespace {

constexpr const char* kChooseTitle = "Choose a story folder";
constexpr const char* kChooseAgainTitle = "No game.ini in that folder: choose a story folder";

}  // namespace

bool ChooseStoryFolderIfNone(const std::function<void(QFileDialog&)>& beforeShow) {
    // The error_code overload keeps exists from throwing; a directory that cannot be checked
    // counts as having no game.ini.
    std::error_code ignored;
    if (std::filesystem::exists("game.ini", ignored)) {
        return false;
    }
    QString title = QString::fromLatin1(kChooseTitle);
    QString start = QDir::homePath();
    for (;;) {
        QFileDialog dialog(nullptr, title, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (beforeShow) {
            beforeShow(dialog);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return false;
        }
        const std::string chosen = dialog.selectedFiles().front().toStdString();
        // Either a runtime_error from StoryFolderOf or a failed chdir falls through to another
        // round. That dialog opens at the rejected folder, with a title that says why.
        try {
            const std::string folder = StoryFolderOf(chosen);
            if (::chdir(folder.c_str()) == 0) {
                return true;
            }
        } catch (const std::runtime_error&) {
        }
        title = QString::fromLatin1(kChooseAgainTitle);
        start = QString::fromStdString(chosen);
    }
}
