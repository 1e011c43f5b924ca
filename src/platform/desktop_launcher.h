#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presentation/launcher.h"

inline constexpr const char* kDesktopOpener = "/usr/bin/xdg-open";

// Hands a video to the desktop and waits for the program that plays it.
// First the desktop's default handler for the video's type, started by the
// launcher itself so that it can be waited for whatever the desktop; when the
// desktop names none, the desktop's opener (by its full path, without a
// shell) with the file as its one argument, waited for in turn. Either gets
// the environment as it was when the launcher was made: settings the player
// makes for itself afterwards stay with the player.
class DesktopLauncher : public Launcher {
  public:
    enum class Handlers { DesktopFirst, OpenerOnly };
    // How the launcher waits: until `ended` says the program has ended. The
    // default blocks; a window passes one that keeps its event loop turning.
    using Wait = std::function<void(const std::function<bool()>& ended)>;

    explicit DesktopLauncher(Handlers handlers = Handlers::DesktopFirst,
                             std::string openerPath = kDesktopOpener);
    // Only a regular file whose content is a video (see video_type.h).
    bool IsVideo(const std::string& absolutePath) override;
    void OpenAndWait(const std::string& absolutePath) override;
    void WaitWith(Wait wait) { wait_ = std::move(wait); }

  private:
    void StartOpener(const std::string& absolutePath);
    void WaitFor(int process, const std::string& commandLine);

    Handlers handlers_;
    std::string openerPath_;
    std::vector<std::string> environment_;
    Wait wait_;
};
