#pragma once

#include <string>
#include <vector>

#include "presentation/launcher.h"

inline constexpr const char* kDesktopOpener = "/usr/bin/xdg-open";

// Starts the desktop's opener (by its full path, without a shell) with the
// file as its one argument and waits for the opener to end. The opener gets
// the environment as it was when the launcher was made: settings the player
// makes for itself afterwards stay with the player.
class DesktopLauncher : public Launcher {
  public:
    explicit DesktopLauncher(std::string openerPath = kDesktopOpener);
    // Only a regular file whose content is a video (see video_type.h).
    bool IsVideo(const std::string& absolutePath) override;
    void OpenAndWait(const std::string& absolutePath) override;

  private:
    std::string openerPath_;
    std::vector<std::string> environment_;
};
