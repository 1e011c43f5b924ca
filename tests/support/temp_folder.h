#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. WorkIn() also makes it the working directory
// until then.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void WorkIn();
    // Writes bytes to a file below the folder, creating its parent folders.
    std::filesystem::path Write(const std::string& relativeName, std::string_view bytes) const;
    std::string Read(const std::string& relativeName) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previousWorkingDirectory_;
};
