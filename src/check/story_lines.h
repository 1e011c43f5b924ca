#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/finding.h"
#include "story/ini_document.h"

inline constexpr std::size_t kDialogKeyCount = 13;

// Where one dialog's first section and its keys stand; 0 where there is none.
struct DialogLines {
    std::size_t header = 0;
    std::array<std::size_t, kDialogKeyCount> keys{};
};

// The dialog number a section name is read as ("dialog12" in any letter case),
// or nothing.
std::optional<std::int32_t> DialogNumberOf(std::string_view sectionName);

// The nearest of the dialog keys to a misspelt one, or empty when none is near.
std::string NearestDialogKey(std::string_view key);

// The nearest of the names to a misspelt one by the same measure, or empty.
std::string NearestName(std::string_view name, const std::vector<std::string>& names);

// Watches the reader classify the story file's lines: keeps the lines of each
// dialog's section and keys, and finds the mistakes a single line shows
// (keys above the first header, lines that are no header, keys that are
// unknown or written twice, sections written twice).
class StoryLines : public IniLineObserver {
  public:
    void OnLine(const IniLine& line) override;

    const DialogLines* Dialog(std::int32_t number) const;
    const std::unordered_map<std::int32_t, DialogLines>& Dialogs() const { return dialogs_; }
    Findings& LineFindings() { return findings_; }

  private:
    void OnHeader(const IniLine& line);
    void OnKey(const IniLine& line);
    void Add(const IniLine& line, Severity severity, const char* id, std::string message);

    Findings findings_;
    std::unordered_map<std::int32_t, DialogLines> dialogs_;
    // Other sections by their name with ASCII letters folded.
    std::unordered_map<std::string, std::size_t> otherSections_;
    bool inCommentBlock_ = false;
    DialogLines* current_ = nullptr;
    std::string currentName_;
};
