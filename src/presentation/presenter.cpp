/*
 * Puts a dialog from the game's table on screen and records in the game what it showed. ShowDialog
 * and ShowAfterStoryChange both run Show, which starts music or loads a picture only when the name
 * differs from what the game last recorded. So lastMusic and lastImage must follow every change
 * made here. PresentDialog alone checks the index first.
 */
#include "presentation/presenter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "presentation/media_names.h"

void Presenter::ShowDialog(std::int32_t index) {
    Show(index, true, {});
}

void Presenter::ShowAfterStoryChange(std::int32_t index, std::string_view notice) {
    Show(index, false, notice);
}

void Presenter::Show(std::int32_t index, bool replayed, std::string_view notice) {
    // An index outside the table makes at throw std::out_of_range before anything on screen
    // changes.
    const TdialogClass& dialog = game_.dialogs.at(static_cast<std::size_t>(index));

    screen_.ClearText();
    if (!notice.empty()) {
        screen_.AppendEntry(notice);
    }

    if (replayed && !dialog.video.empty()) {
        if (MediaFileExists("video", dialog.video)) {
            video_.PlayVideo(dialog.video);
        } else {
            screen_.AppendEntry(NotFoundEntry(dialog.video));
        }
    }

    if (replayed && dialog.prevMusicStop) {
        music_.Stop();
    }

    // lastMusic changes only after the file was found, so a missing file is reported again when
    // the next dialog names it.
    if (!dialog.music.empty() && dialog.music != game_.lastMusic) {
        if (MediaFileExists("music", dialog.music)) {
            music_.PlayMusic(dialog.music);
            game_.lastMusic = dialog.music;
        } else {
            screen_.AppendEntry(NotFoundEntry(dialog.music));
        }
    }

    if (!dialog.image.empty() && dialog.image != game_.lastImage) {
        if (MediaFileExists("pictures", dialog.image)) {
            screen_.LoadPicture(MediaPath("pictures", dialog.image));
            game_.lastImage = dialog.image;
        } else {
            screen_.AppendEntry(NotFoundEntry(dialog.image));
        }
    }

    screen_.AppendEntry(dialog.message);
    screen_.AppendEntry("\r\n" + dialog.firstAnswer);
    screen_.AppendEntry(dialog.secondAnswer);
    screen_.AppendEntry(dialog.thirdAnswer);
    screen_.AppendEntry(dialog.fourthAnswer);

    // currentDialog takes the dialog's stored id, not the index it was shown by.
    game_.currentDialog = dialog.id;
    screen_.PicturesMayFollow(PicturesAfter(dialog));
}

std::vector<std::string> Presenter::PicturesAfter(const TdialogClass& dialog) const {
    std::vector<std::string> paths;
    for (const std::int32_t direction : {dialog.firstDirection, dialog.secondDirection,
                                         dialog.thirdDirection, dialog.fourthDirection}) {
        // A direction of 0 or below, or one past the table's end, leads nowhere and gives no
        // picture. Duplicate paths are dropped below, so there are at most four paths.
        if (direction <= 0 || static_cast<std::size_t>(direction) >= game_.dialogs.size()) {
            continue;
        }
        const std::string& image = game_.dialogs[static_cast<std::size_t>(direction)].image;
        if (image.empty() || image == game_.lastImage || !MediaFileExists("pictures", image)) {
            continue;
        }
        std::string path = MediaPath("pictures", image);
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

bool Presenter::PresentDialog(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= game_.dialogs.size()) {
        screen_.AppendEntry("Dialog " + std::to_string(index) + " not found!");
        return false;
    }
    ShowDialog(index);
    return true;
}
