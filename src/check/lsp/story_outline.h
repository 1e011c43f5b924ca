#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/story_lines.h"
#include "story/dialog_keys.h"
#include "story/ini_document.h"

bool IsDirectionKey(std::size_t key);
// The media folder of the image, music and video keys; nullptr for the others.
const char* MediaFolderOfKey(std::size_t key);

inline constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// A part of one line: from a byte column, so many bytes.
struct LineSpan {
    std::size_t column = 0;
    std::size_t length = 0;

    bool Holds(std::size_t at) const { return at >= column && at <= column + length; }
};

// One non-empty line of the story file as the reader classified it.
struct OutlineLine {
    std::size_t number = 0;  // from 1, as in the findings
    IniLineKind kind = IniLineKind::Bare;
    LineSpan text;   // the trimmed line
    LineSpan name;   // Header: the section name
    LineSpan key;    // Key
    LineSpan value;  // Key and Bare
    // Key lines in a section: which of the dialog keys, if any.
    std::optional<std::size_t> dialogKey;
    // The section the line stands in; nothing above the first header.
    std::optional<std::size_t> section;
};

// One bracketed section, from its header to its last non-empty line.
struct OutlineSection {
    std::size_t line = 0;
    std::size_t lastLine = 0;
    std::optional<std::int32_t> dialog;
    // Whether this is the first section of its dialog number, the one read.
    bool read = false;
    // The line of the first entry of each dialog key, or kNoLine.
    std::array<std::size_t, kDialogKeyCount> keys{};
};

// Where the parts of each line, section and dialog of the story file stand:
// what the editor's features point at. Filled while the reader reads the file.
// Columns count in the editor's text: on line 1 they include the byte-order
// mark that the reader takes off.
class StoryOutline : public IniLineObserver {
  public:
    explicit StoryOutline(std::size_t markLength = 0) : markLength_(markLength) {}
    void OnLine(const IniLine& line) override;

    const std::vector<OutlineLine>& Lines() const { return lines_; }
    const std::vector<OutlineSection>& Sections() const { return sections_; }
    const OutlineLine* LineAt(std::size_t number) const;
    // The same for lines asked in ascending order: the search starts where
    // the one before found its line, kept in from.
    const OutlineLine* LineAt(std::size_t number, std::size_t& from) const;
    // The section a line stands in, also for an empty line inside it.
    const OutlineSection* SectionAround(std::size_t number) const;
    // The first section of a dialog number.
    const OutlineSection* Dialog(std::int32_t number) const;

    // Takes the lines of section index, read again alone after an edit
    // inside it that added so many lines (negative: took them away): fresh is
    // the outline of that reading, its first section the one edited. The
    // lines after the section move with it.
    void ReplaceSection(std::size_t index, const StoryOutline& fresh, std::ptrdiff_t linesAdded);
    // The same for the lines above the first header, fresh the outline of
    // those lines read alone.
    void ReplaceLinesAbove(const StoryOutline& fresh, std::ptrdiff_t linesAdded);

  private:
    // Puts the lines of fresh, which stand in section (nothing: above the
    // first header), in place of those from firstLine up to the header of
    // section next, and moves the sections from next on and their lines by so
    // many lines.
    void ReplaceLines(std::size_t firstLine, std::optional<std::size_t> section,
                      const StoryOutline& fresh, std::size_t next, std::ptrdiff_t linesAdded);

    std::vector<OutlineLine> lines_;
    std::vector<OutlineSection> sections_;
    std::unordered_map<std::int32_t, std::size_t> dialogs_;
    std::size_t markLength_ = 0;
    bool inSection_ = false;
};
