#pragma once

#include <filesystem>
#include <string>

// A temporary folder of its own for the playthroughs' save file, so that the
// story's own save.ini is never read or written. It is in memory where the
// system offers that: every save syncs its file and folder to the disk, which
// a save thrown away at the end has no need of.
//
// The folder goes with the object, and also when SIGTERM or SIGINT ends the
// process while it lives: the signal then removes it and ends the process as
// it would have without it. A signal the process was started with ignored
// stays ignored. Only one folder at a time is removed on a signal.
class PlaythroughFolder {
  public:
    // Raises std::runtime_error when no temporary folder can be made.
    PlaythroughFolder();
    ~PlaythroughFolder();
    PlaythroughFolder(const PlaythroughFolder&) = delete;
    PlaythroughFolder& operator=(const PlaythroughFolder&) = delete;

    std::string SaveFile() const;

  private:
    std::filesystem::path path_;
    bool removedOnSignal_ = false;
};
