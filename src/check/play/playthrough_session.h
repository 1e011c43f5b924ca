#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "check/play/coverage.h"
#include "check/play/script.h"
#include "check/play/text_screen.h"
#include "story/dialog.h"

// Plays scripts on the player's own command interpreter and presenter, each
// from a fresh start: a new game on the story's dialogs, presented from dialog
// 0 as the window's start does, with a save file of its own.
class PlaythroughSession {
  public:
    // Runs in the story's folder, the working directory; saveFile is where
    // save and load go, startSave (when set) the bytes it holds at each start.
    // Each script starts at startDialog (inside the table) as the player's
    // --dialog does.
    PlaythroughSession(const DialogTable& dialogs, std::string saveFile,
                       std::optional<std::string> startSave, std::int32_t startDialog = 0);

    // Appends the script's transcript: "> (start)", then each command after
    // "> ", each followed by the text pane as it then stands and the events
    // the command caused. Lines after an exit are not run; a warning on err
    // says how many.
    void Play(const Script& script, std::ostream& transcript, std::ostream& err);

    const Coverage& Covered() const { return coverage_; }

  private:
    const DialogTable& dialogs_;
    std::string saveFile_;
    std::optional<std::string> startSave_;
    std::int32_t startDialog_;
    PictureDecoder pictures_;
    Coverage coverage_;
};
