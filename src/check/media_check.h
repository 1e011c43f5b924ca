#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "check/finding.h"

// Distinct media names that the dialogs name, those of them whose file is
// missing, and the files that no dialog names.
struct MediaCounts {
    std::size_t named = 0;
    std::size_t missing = 0;
    std::size_t unused = 0;
};

// Checks the media a story names, by the player's own rules, against the
// media folders of one story folder. Each distinct picture file is read once.
class MediaCheck {
  public:
    // decode: decode each picture fully instead of reading its header.
    MediaCheck(std::string storyFolder, bool decode);

    void CheckPicture(const std::string& name, std::size_t line, Findings& findings);
    void CheckMusic(const std::string& name, std::size_t line, Findings& findings);
    void CheckVideo(const std::string& name, std::size_t line, Findings& findings);

    // Counts a name of a media folder as used without checking it (for a
    // dialog checked before).
    void NameUsed(const char* folder, const std::string& name);

    // The files directly in the media folders that none of the names checked
    // or counted as used so far names, at line 1 of the story file.
    void FindUnusedMedia(Findings& findings);

    MediaCounts Counts() const;

  private:
    // Whether the name is safe and its file exists; adds the finding if not.
    bool IsPresent(const char* key, const char* folder, const std::string& name, std::size_t line,
                   Findings& findings);
    // How a missing name could be written to name an existing file, as the
    // end of its message; empty when nothing is close.
    std::string HowToName(const char* folder, const std::string& name);
    // The names of the regular files in one folder below the story folder.
    const std::vector<std::string>& FilesIn(const std::string& folder);
    std::string FolderPath(const std::string& folder) const;

    std::string storyFolder_;
    bool decode_;
    // What loading a picture file raised, by path; empty when it loads.
    std::map<std::string, std::string> pictureFailures_;
    std::map<std::string, std::vector<std::string>> folderFiles_;
    // The names used, by media folder.
    std::map<std::string, std::set<std::string>> named_;
    std::map<std::string, std::set<std::string>> missing_;
    std::size_t unused_ = 0;
};
