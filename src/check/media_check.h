#pragma once

#include <map>
#include <string>

#include "check/finding.h"

// Checks the media a story names, by the player's own rules, against the
// media folders of one story folder. Each distinct picture file is read once.
class MediaCheck {
  public:
    // decode: decode each picture fully instead of reading its header.
    MediaCheck(std::string storyFolder, bool decode);

    void CheckPicture(const std::string& name, std::size_t line, Findings& findings);
    void CheckMusic(const std::string& name, std::size_t line, Findings& findings);
    void CheckVideo(const std::string& name, std::size_t line, Findings& findings);

  private:
    // Whether the name is safe and its file exists; adds the finding if not.
    bool IsPresent(const char* key, const char* folder, const std::string& name, std::size_t line,
                   Findings& findings) const;
    std::string FolderPath(const char* folder) const;

    std::string storyFolder_;
    bool decode_;
    // What loading a picture file raised, by path; empty when it loads.
    std::map<std::string, std::string> pictureFailures_;
};
