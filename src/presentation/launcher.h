#pragma once

#include <string>

// Opens a file with the desktop's default handler and waits until the
// launcher has ended. Raises "Failed to execute ..." when it cannot be
// started or waited for.
class Launcher {
  public:
    virtual ~Launcher() = default;
    // Whether the file may be handed to the desktop as a video. A launcher
    // that cannot tell hands nothing on.
    virtual bool IsVideo(const std::string& /*absolutePath*/) { return false; }
    virtual void OpenAndWait(const std::string& absolutePath) = 0;
};
