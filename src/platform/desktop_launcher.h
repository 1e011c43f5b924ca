#pragma once

#include <string>

#include "presentation/launcher.h"

inline constexpr const char* kDesktopOpener = "/usr/bin/xdg-open";

// Starts the desktop's opener (by its full path, without a shell) with the
// file as its one argument and waits for the opener to end.
class DesktopLauncher : public Launcher {
  public:
    explicit DesktopLauncher(std::string openerPath = kDesktopOpener);
    void OpenAndWait(const std::string& absolutePath) override;

  private:
    std::string openerPath_;
};
