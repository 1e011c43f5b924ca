#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/finding.h"
#include "check/media_check.h"
#include "check/story_lines.h"
#include "check/written_values.h"
#include "story/dialog.h"

// Checks the dialogs of a story's table one by one, with the lines the reader
// read them from, adding what it finds to findings.
class DialogChecker {
  public:
    // count: the dialogs in the story's table.
    // textIsUtf8: whether the story file's whole text is UTF-8. Every value
    // is a piece of the text cut next to ASCII bytes: where the whole text is
    // UTF-8, so is each value.
    DialogChecker(std::size_t count, const StoryLines& lines, MediaCheck& media, Findings& findings,
                  bool textIsUtf8);

    // written: what the dialog's values as written say beyond the table.
    void Check(const TdialogClass& dialog, const DialogLines& lines, const WrittenTexts& written);
    // The two parts of that check: all but the media, which may run for
    // different dialogs on several threads at once, each with a checker of its
    // own; and the media, which keeps counts in the media check.
    void CheckKeys(const TdialogClass& dialog, const DialogLines& lines,
                   const WrittenTexts& written);
    void CheckMedia(const TdialogClass& dialog, const DialogLines& lines);

  private:
    void Add(std::size_t line, Severity severity, FindingId id, FindingMessage message);
    // notNumber: the direction's text where it reads as 0 and is no number.
    void CheckAnswer(std::optional<std::string_view> notNumber, const DialogLines& lines,
                     std::size_t a, const std::string& answer, std::int32_t direction, bool ending);
    // What the author wrote for a dialog that is not in the story, where the
    // reader does not read it.
    std::string WhyNotInTheStory(std::int32_t number) const;
    // Only where the answer may begin with a misplaced number.
    void CheckAnswerNumber(std::size_t line, std::size_t a, const std::string& answer);
    // Only where the whole text is not UTF-8.
    void CheckText(std::size_t line, std::size_t key, const std::string& text);
    // against: prevMusicStop's text where its word means the opposite.
    void CheckFlag(std::optional<std::string_view> against, const DialogLines& lines, bool reading);

    std::size_t count_;
    const StoryLines& lines_;
    MediaCheck& media_;
    Findings& findings_;
    bool textIsUtf8_;
};

// The findings of the dialog headers past the end of the table of count
// dialogs, which the reader never reads.
void CheckSectionsAfterTheEnd(const StoryLines& lines, std::size_t count, Findings& findings);
