#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "check/finding.h"
#include "story/dialog_keys.h"
#include "story/ini_document.h"

// Where one dialog's first section and its keys stand; 0 where there is none.
// A story file's lines are counted in 32 bits: the reader refuses files of
// 256 MiB and more.
struct DialogLines {
    std::uint32_t header = 0;
    std::array<std::uint32_t, kDialogKeyCount> keys{};
    // The keys, by their bit, whose value is written as the one digit 0 or 1:
    // such a value is a number, and a flag that means what it reads as.
    std::uint16_t singleDigits = 0;

    bool WrittenAsSingleDigit(std::size_t key) const { return (singleDigits >> key & 1U) != 0; }
};
static_assert(kDialogKeyCount <= 16);

// A dialog's first header: its line and the dialog's number.
struct DialogHeader {
    std::uint32_t line = 0;
    std::int32_t number = 0;
};

// The nearest of the dialog keys to a misspelt one, or empty when none is near.
std::string NearestDialogKey(std::string_view key);

// Watches the reader classify the story file's lines: keeps the lines of each
// dialog's section and keys, and finds the mistakes a single line shows
// (keys above the first header, lines that are no header or are never read,
// headers meant as dialogs, keys that are unknown or written twice, sections
// written twice, values whose quotes the reader takes off).
class StoryLines : public IniLineObserver {
  public:
    void OnLine(const IniLine& line) override;

    const DialogLines* Dialog(std::int32_t number) const;
    // The first header of each dialog, in line order.
    const std::vector<DialogHeader>& Headers() const { return headers_; }
    // Headers meant as a dialog but not read as one, by the dialog they would
    // be: the first one's line.
    const std::unordered_map<std::int32_t, std::size_t>& MisnamedDialogs() const {
        return misnamed_;
    }
    Findings& LineFindings() { return findings_; }
    // Takes the lines of one dialog's section, read again after an edit
    // inside it that left its header in place.
    void ReplaceDialog(std::int32_t number, const DialogLines& lines);
    // Moves every line after the given one by so many lines.
    void MoveLinesAfter(std::size_t line, std::ptrdiff_t by);

  private:
    DialogLines* Find(std::int32_t number);
    DialogLines& Insert(std::int32_t number);
    // The findings of lines that are never read, kept out of the way of the
    // lines that are.
    [[gnu::cold]] void AddNotAHeader(const IniLine& line);
    [[gnu::cold]] void AddNeverRead(const IniLine& line);
    void OnHeader(const IniLine& line);
    void OnKey(const IniLine& line);
    // The findings of a key that is no dialog key or is written again, kept
    // out of the way of the keys that are neither.
    [[gnu::cold]] void AddUnknownKey(const IniLine& line);
    [[gnu::cold]] void AddDuplicateKey(const IniLine& line, std::uint32_t first);
    void OnBare(const IniLine& line);
    void CheckQuotes(const IniLine& line, std::size_t key);
    void Add(const IniLine& line, Severity severity, FindingId id, std::string message);

    Findings findings_;
    // The dialogs by their number: in flat blocks up to a bound that grows
    // with the headers read, so that a story of n dialogs takes about n
    // entries and none is ever copied; any number past that bound in a map.
    static constexpr std::size_t kBlockSize = 1024;
    using DialogBlock = std::array<DialogLines, kBlockSize>;
    std::vector<std::unique_ptr<DialogBlock>> numbered_;
    std::unordered_map<std::int32_t, DialogLines> farNumbered_;
    std::vector<DialogHeader> headers_;
    // Other sections by their name with ASCII letters folded.
    std::unordered_map<std::string, std::size_t> otherSections_;
    bool inCommentBlock_ = false;
    std::unordered_map<std::int32_t, std::size_t> misnamed_;
    DialogLines* current_ = nullptr;
    std::string currentName_;
    // The shown text's key that the lines after it may be meant to continue,
    // and its line; none when the last line read was anything else.
    std::string_view continuedKey_;
    std::size_t continuedLine_ = 0;
    std::size_t nextKey_ = 0;
    std::string lastUnknownKey_;
    std::string lastUnknownKeyHint_;
};
