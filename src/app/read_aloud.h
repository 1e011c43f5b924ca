#pragma once

#include <memory>
#include <string>

#include "app/qt_speaker.h"
#include "app/self_voicing.h"

class TmainForm;

// quillmere --speak: the window's replies and its error boxes read aloud
// through the system's speech. Without speech the text pane says so once
// and the player goes on silent.
class ReadAloud {
  public:
    // Call before the window is first shown, after the story's start.
    explicit ReadAloud(TmainForm& window);

    // The error box's text, read as the box appears.
    void ReadError(const std::string& boxText);

  private:
    std::unique_ptr<QtSpeaker> speaker_;
    std::unique_ptr<SelfVoicing> voicing_;
};
