/*
 * Gives the presenter a Screen whose text pane is a string and whose pictures become log events.
 * Each picture goes through a decoder that caches the outcome per path, so a broken picture fails
 * with the same message every time it is shown.
 */
#include "check/play/text_screen.h"

#include <QString>
#include <stdexcept>

#include "check/play/shown_text.h"
#include "pictures/picture_loader.h"

void PictureDecoder::Decode(const std::string& path) {
    auto found = outcomes_.find(path);
    if (found == outcomes_.end()) {
        std::optional<std::string> failure;
        try {
            // Only std::exception is caught; anything else propagates and is not cached.
            LoadPictureFile(QString::fromStdString(path));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        found = outcomes_.emplace(path, std::move(failure)).first;
    }
    if (found->second) {
        // A cached failure comes back as runtime_error with the stored message, whatever type the
        // loader first threw.
        throw std::runtime_error(*found->second);
    }
}

void TextScreen::AppendEntry(std::string_view entry) {
    AppendShownEntry(pane_, entry);
}

void TextScreen::LoadPicture(const std::string& path) {
    // Decoding comes first, so a picture that fails raises and logs no picture event.
    pictures_.Decode(path);
    constexpr std::string_view folder = "pictures/";
    // "pictures/bg.png" is logged as "bg.png"; paths outside that folder are logged whole.
    events_.Picture(std::string_view(path).starts_with(folder) ? path.substr(folder.size()) : path);
}
