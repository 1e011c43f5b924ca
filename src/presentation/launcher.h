#pragma once

#include <string>

// Opens a file with the desktop's default handler and waits until the
// launcher has ended. Raises "Failed to execute ..." when it cannot be
// started or waited for.
class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual void OpenAndWait(const std::string& absolutePath) = 0;
};
