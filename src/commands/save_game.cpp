#include "commands/save_game.h"

#include <filesystem>

#include "presentation/media_names.h"
#include "story/ini_document.h"

namespace {

constexpr const char* kSection = "save";

}  // namespace

void SaveGame(const Game& game, Screen& screen, const std::string& path) {
    // A link planted as the save file is replaced, never read through.
    IniDocument save = IniDocument::OpenRegularFile(path);
    // The three values reach the file together, in one store.
    IniDocument::StoreOnce store(save);
    save.WriteInteger(kSection, "currentDialog", game.currentDialog);
    save.WriteText(kSection, "lastImage", game.lastImage);
    save.WriteText(kSection, "lastMusic", game.lastMusic);
    store.Commit();
    // Nothing between the store and the message can fail: the document is
    // released when it goes out of scope, not by a Close that allocates.
    screen.AppendEntry("game saved.");
}

bool LoadGame(Game& game, Screen& screen, MusicChannel& music, Presenter& presenter,
              const std::string& path) {
    // Only a regular file of that name counts: a link planted there, a pipe
    // or a device is no save file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        screen.AppendEntry("save.ini not found!");
        return false;
    }
    screen.ClearText();
    IniDocument save = IniDocument::OpenRegularFile(path);
    game.lastImage = save.ReadText(kSection, "lastImage", {});
    game.lastMusic = save.ReadText(kSection, "lastMusic", {});
    if (!game.lastImage.empty() && MediaFileExists("pictures", game.lastImage)) {
        screen.LoadPicture(MediaPath("pictures", game.lastImage));
    }
    music.PlayMusic(game.lastMusic);
    const bool presented = presenter.PresentDialog(save.ReadInteger(kSection, "currentDialog", 0));
    save.Close();
    return presented;
}
